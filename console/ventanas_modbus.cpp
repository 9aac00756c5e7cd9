// The master's reply windows from pravik.ini, read at start-up and at the module panel's save.
#include "console/ventanas_modbus.h"

#include <string>

#include "console/consola_pravik.h"
#include "platform/textos.h"

namespace zunel {

std::optional<std::chrono::milliseconds> LeerVentana(std::string_view texto) {
  texto = Recortar(texto);
  if (texto.empty()) return std::nullopt;
  int ms = 0;
  for (char c : texto) {
    if (c < '0' || c > '9') return std::nullopt;
    ms = ms * 10 + (c - '0');
    if (ms > kVentanaMaxima) return std::nullopt;  // and never overflows
  }
  if (ms < kVentanaMinima || ms > kVentanaMaxima) return std::nullopt;
  return std::chrono::milliseconds(ms);
}

void ConsolaPravik::AplicarVentanas() {
  auto Ventana = [this](const char* clave, std::chrono::milliseconds porDefecto) {
    const std::string defecto = std::to_string(porDefecto.count());
    const std::string texto = Leer(clave, defecto);
    if (auto ms = LeerVentana(texto)) return *ms;
    d_.motor.registro.Registrar(std::string(clave) + " \"" + texto +
                                    "\" no es un numero entero de ms entre " +
                                    std::to_string(kVentanaMinima) + " y " +
                                    std::to_string(kVentanaMaxima) + ": se usa " + defecto,
                                true);
    return porDefecto;
  };
  const auto lectura = Ventana("ventana_lectura", MaestroModbus::kVentanaLectura);
  const auto escritura = Ventana("ventana_escritura", MaestroModbus::kVentanaEscritura);
  d_.motor.maestro.FijarVentanas(lectura, escritura);
}

}  // namespace zunel
