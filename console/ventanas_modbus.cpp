// The master's reply windows from pravik.ini, read at start-up and at the module panel's save.
#include "console/ventanas_modbus.h"

#include <string>

#include "console/consola_pravik.h"
#include "platform/textos.h"

namespace zunel {

std::optional<int> LeerEntero(std::string_view texto, int minimo, int maximo) {
  texto = Recortar(texto);
  if (texto.empty()) return std::nullopt;
  int n = 0;
  for (char c : texto) {
    // Signs and decimal points are refused too, so "-5" and "20.5" give nothing.
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
    // Testing at each digit keeps n at or below maximo before the next multiplication, so maximo *
    // 10 + 9 must fit an int. With maximo 2000, "2001" fails at its last digit.
    if (n > maximo) return std::nullopt;  // and never overflows
  }
  // The minimum can be judged only at the end, since "100" passes through 1 and 10.
  if (n < minimo) return std::nullopt;
  return n;
}

std::optional<std::chrono::milliseconds> LeerVentana(std::string_view texto) {
  const auto ms = LeerEntero(texto, kVentanaMinima, kVentanaMaxima);
  if (!ms) return std::nullopt;
  return std::chrono::milliseconds(*ms);
}

std::string ClaveCom(int linea) {
  // Index 0 has no number and index 1 is "com2", so no key "com1" is ever formed.
  return linea == 0 ? "com" : "com" + std::to_string(linea + 1);
}

std::string ClaveComCfg(int linea) {
  return ClaveCom(linea) + "cfg";
}

// Lines below desde keep the port and settings they already have in the controls.
void ConsolaPravik::LeerLineas(int desde) {
  auto& controles = d_.motor.controles;
  for (int linea = desde; linea < kLineas; ++linea) {
    controles.Textcomcfg[linea] = Leer(ClaveComCfg(linea), ControlesAdquisicion::kConfigPorDefecto);
    // Only the first line has a port by default; the others default to an empty text.
    controles.Textcom[linea] = Leer(ClaveCom(linea), linea == 0 ? "1" : "");
  }
}

void ConsolaPravik::AplicarVentanas() {
  // A bad text keeps the default, and the installer hears of it.
  auto Entero = [this](const char* clave, int porDefecto, int minimo, int maximo,
                       const char* unidad) {
    // The default goes to Leer as text and comes back through LeerEntero, so it should lie within
    // minimo and maximo. Otherwise an absent key would be logged as a bad one.
    const std::string defecto = std::to_string(porDefecto);
    const std::string texto = Leer(clave, defecto);
    if (auto n = LeerEntero(texto, minimo, maximo)) return *n;
    // A ventana_lectura of "5" is logged as not being a whole number of ms between 20 and 2000,
    // followed by the default used.
    d_.motor.registro.Registrar(std::string(clave) + " \"" + Acotado(texto) +
                                    "\" no es un numero entero" + unidad + " entre " +
                                    std::to_string(minimo) + " y " + std::to_string(maximo) +
                                    ": se usa " + defecto,
                                true);
    return porDefecto;
  };
  auto Ventana = [&](const char* clave, std::chrono::milliseconds porDefecto, int minimo,
                     int maximo) {
    return std::chrono::milliseconds(
        Entero(clave, static_cast<int>(porDefecto.count()), minimo, maximo, " de ms"));
  };
  auto& motor = d_.motor;
  motor.maestro.FijarVentanas(
      Ventana("ventana_lectura", MaestroModbus::kVentanaLectura, kVentanaMinima, kVentanaMaxima),
      Ventana("ventana_escritura", MaestroModbus::kVentanaEscritura, kVentanaMinima,
              kVentanaMaxima));
  motor.maestro.FijarVentanaRed(
      Ventana("ventana_red", MaestroModbus::kVentanaRed, kVentanaRedMinima, kVentanaRedMaxima));
  motor.maestro.FijarVentanaTardia(
      Ventana("ventana_tardia", LineaModbus::kVentanaTardia, kTardiaMinima, kTardiaMaxima));
  // This setting is no time in ms, so its message carries no unit.
  motor.ciclo.EsperaModuloCaido = Entero("espera_modulo_caido", 0, 0, kEsperaMaxima, "");
  // The panel shows the value in force, so a refused text appears there as 0.
  c_.txtEsperaModulo = std::to_string(motor.ciclo.EsperaModuloCaido);
}

}  // namespace zunel
