/*
 * Turns the plant typed into the form into SQL statements and sends them through the gateway, one
 * request a step. RevisarParaProcesar must accept the form first, because ProcesarPlanta indexes
 * the grid by the chamber count without checking it again. The run empties the tables and writes
 * the two plant names; then, for each chamber row, it sends the chamber's record, its panel
 * parameters if it has a panel, and its sensors. A step counts as done when the gateway answers
 * with the statement's own text; a failed step is logged and the next one is still sent.
 */
#include "configurator/tablas_planta.h"

#include <array>
#include <cmath>

#include "configurator/texto_cp1252.h"
#include "platform/numeros.h"
#include "platform/textos.h"

namespace zunel {
namespace {

struct Parametro {
  int direccion;
  const char* nombre;
};
// Register addresses in the chamber's Dixell controller; the last two share 856.
constexpr std::array<Parametro, 12> kParametrosPanel = {{
    {876, "Set Point"},
    {769, "Diferencial"},
    {842, "Hora"},
    {843, "Minuto"},
    {805, "Alar T° Minima"},
    {789, "deshielo"},
    {819, "Calibración S"},
    {853, "Hor. Ini. Deshielo1"},
    {854, "Hor. Ini. Deshielo2"},
    {855, "Hor. Ini. Deshielo3"},
    {856, "Hor. Ini. Deshielo4"},
    {856, "Hor. Ini. Deshielo5"},
}};

// One range of sensors in a chamber row: inicial and final are the grid columns holding its first
// and last address, prefijo is the txtText1 field that starts the sensor names, and tipo goes into
// LecturaDirTipo. bien and mal are the group's log lines.
struct GrupoSensores {
  int inicial, final, prefijo, tipo;
  const char *bien, *mal;
};
constexpr std::array<GrupoSensores, 3> kGrupos = {{
    {kColTempInicial, kColTempFinal, kPrefijoNormal, 1,
     "OK: Sensores temperaturas normales ingresadas",
     "Falla: Sensores temperaturas normales no ingresadas"},
    {kColAmbInicial, kColAmbFinal, kPrefijoAmbiente, 1,
     "OK: Sensores temperaturas ambientes ingresadas",
     "Falla: Sensores temperaturas ambientes no ingresadas"},
    {kColDigitalInicial, kColDigitalFinal, kPrefijoDigital, 2,
     "OK: Sensores temperaturas otras ingresadas",
     "Falla: Sensores temperaturas otras no ingresadas"},
}};

// Every numeric column but the pallet count, which keeps its fraction.
constexpr std::array<int, 13> kColumnasEnteras = {kColX,
                                                  kColY,
                                                  kColAncho,
                                                  kColAlto,
                                                  kColTempInicial,
                                                  kColTempFinal,
                                                  kColAmbInicial,
                                                  kColAmbFinal,
                                                  kColDigitalInicial,
                                                  kColDigitalFinal,
                                                  kColPanel,
                                                  kColVentiladorDireccion,
                                                  kColVentiladorValor};

// The fields whose texts go into the statements.
constexpr std::array<int, 5> kCamposEnviados = {kNombrePlanta, kSegundoNombre, kPrefijoNormal,
                                                kPrefijoAmbiente, kPrefijoDigital};

std::string N(int valor) {
  return std::to_string(valor);
}

// The value stands unquoted in the statement, so it is written anew from the parsed number; other
// text typed in the cell does not reach the SQL.
std::string Pallets(const std::string& celda) {
  return TextoNumero(NumeroInicial(celda), 15);
}

}  // namespace

// Working byte by byte suits UTF-8, where an apostrophe's byte never occurs inside a longer
// character. The caller adds the outer quotes: D'Oro becomes D''Oro here.
std::string TextoSql(std::string_view texto) {
  std::string doblado;
  for (char c : texto) {
    doblado += c;
    if (c == '\'') doblado += '\'';
  }
  return doblado;
}

int16_t EnteroCelda(const std::string& celda) {
  return RedondearInt16(NumeroInicial(celda)).value_or(0);
}

// Stays a double so that a huge count can be compared with the grid's rows before anything
// converts it to int.
double NumeroCamaras(const ModeloForm1& form) {
  return RedondearPar(NumeroInicial(form.txtText1[kNumeroCamaras]));
}

std::string SqlConfiguracion(const std::string& nombre, const std::string& segundoNombre) {
  return "insert into zq_configuracion(id_configuracion,valor) values ('nombre_planta','" +
         TextoSql(nombre) +
         "'); insert into zq_configuracion(id_configuracion,valor) values ('nombre_planta2','" +
         TextoSql(segundoNombre) + "'); ";
}

// The grid row number becomes id_camara, the key that the panel and sensor statements repeat. The
// blank after the name lies inside the quotes, so it is part of the value sent.
std::string SqlCamara(int fila, const ModeloForm1::Fila& c) {
  auto e = [&](int columna) { return N(EnteroCelda(c[columna])); };
  return "insert into zq_camara(id_camara, nombre_camara, estado_actual, tipo_camara, "
         "proceso_actual, posicion_puerta, x, y, w, h, "
         "maxpallet,panel_direccion,rotacion_direccion,rotacion_valor) values  (" +
         N(fila) + ",'" + TextoSql(c[kColNombre]) + " ','V','" + TextoSql(c[kColTipoCamara]) +
         "',0,'" + TextoSql(c[kColPuerta]) + "'," + e(kColX) + "," + e(kColY) + "," + e(kColAncho) +
         "," + e(kColAlto) + "," + Pallets(c[kColMaxPallets]) + "," + e(kColPanel) + "," +
         e(kColVentiladorDireccion) + "," + e(kColVentiladorValor) + ");";
}

// Joins one insert per parameter into a single request, so the panel succeeds or fails as a whole
// in the log. The two rows for address 856 differ only in nombre.
std::string SqlPanel(int fila) {
  std::string sql;
  for (const Parametro& p : kParametrosPanel) {
    sql +=
        "INSERT INTO nodera.dbo.zq_panel(direccion,nombre,cambiado,id,valor,valor_anterior) "
        "VALUES (" +
        N(p.direccion) + ",'" + TextoSql(p.nombre) + "','N'," + N(fila) + ",-555,-555); ";
  }
  return sql;
}

std::string SqlSensor(int direccion, int tipo, int fila, const std::string& nombre, int orden,
                      int posicion) {
  return "insert into zq_sensorxcamara (LecturaDirModulo, LecturaDirTipo, id_camara, id_status, "
         "Nombre_modulo, limite_minimo, limite_maximo ,orden, Posicion, tipo_escala, "
         "solo_lectura) values (" +
         N(direccion) + "," + N(tipo) + "," + N(fila) + ",'V','" + TextoSql(nombre) +
         "',-600,600," + N(orden) + "," + N(posicion) + ",0,1)";
}

std::optional<std::string> RevisarParaProcesar(const ModeloForm1& form) {
  constexpr const char* kNadaEnviado = ". No se envio nada.";
  const double camaras = NumeroCamaras(form);
  // The count is checked first because the loop below indexes Grid1 by it. Row 0 is not a chamber:
  // a grid of 11 rows takes at most 10.
  if (camaras > form.Rows() - 1) {
    return "El Numero de camaras (" + form.txtText1[kNumeroCamaras] +
           ") es mayor que las filas de la grilla (" + N(form.Rows() - 1) + ")" + kNadaEnviado;
  }
  for (int campo : kCamposEnviados) {
    const std::string& texto = form.txtText1[campo];
    if (auto rechazo =
            RechazoCp1252(kEtiquetasCampos[campo] + std::string(": \"") + texto + "\"", texto)) {
      return *rechazo + kNadaEnviado;
    }
  }
  // Only the rows that will be sent are examined; text left in later rows blocks nothing.
  for (int r = 1; r <= camaras; ++r) {
    const ModeloForm1::Fila& fila = form.Grid1[r];
    for (int c : kColumnasEnteras) {
      if (!RedondearInt16(NumeroInicial(fila[c]))) {
        return DondeCelda(r, c, fila[c]) + " no cabe entre -32768 y 32767" + kNadaEnviado;
      }
    }
    if (!std::isfinite(NumeroInicial(fila[kColMaxPallets]))) {
      return DondeCelda(r, kColMaxPallets, fila[kColMaxPallets]) + " no es un numero finito" +
             kNadaEnviado;
    }
  }
  if (auto rechazo = RevisarCeldasCp1252(form.Grid1, static_cast<int>(camaras),
                                         {kColNombre, kColPuerta, kColTipoCamara})) {
    return *rechazo + kNadaEnviado;
  }
  return std::nullopt;
}

void ProcesarPlanta(const ModeloForm1& form, GatewaySql& gateway,
                    const std::function<void(const std::string&)>& agregar) {
  const std::array<std::string, 3> prefijos = {form.txtText1[kPrefijoNormal],
                                               form.txtText1[kPrefijoAmbiente],
                                               form.txtText1[kPrefijoDigital]};
  // The whole answer must equal the statement; any other text counts as a failure.
  auto llevada = [&](const std::string& sql) { return gateway.EjecutarSql(sql) == sql; };

  agregar("---Inicio del proceso---");
  agregar(Recortar(gateway.EjecutarSql(kSqlBorrado)) == Recortar(kSqlBorrado)
              ? "OK : Borrado exitoso"
              : "FALLA: No se pudo borrar");
  agregar(llevada(SqlConfiguracion(form.txtText1[kNombrePlanta], form.txtText1[kSegundoNombre]))
              ? "OK : Configuracion exitosa"
              : "FALLA: No se pudo configurar");

  const double camaras = NumeroCamaras(form);
  for (int r = 1; r <= camaras; ++r) {
    const ModeloForm1::Fila& fila = form.Grid1[r];
    const std::string& nombre = fila[kColNombre];
    // Set by the chamber's own row, then only ever cleared.
    bool exito = llevada(SqlCamara(r, fila));
    agregar(exito ? "OK: Camara " + N(r) + " '" + nombre + "' ingresada ------------"
                  : "FALLA: Camara " + N(r) + " '" + nombre + "' no ingresada --------");

    if (EnteroCelda(fila[kColPanel]) != 0) {
      // llevada stands first because && would otherwise skip the request once exito is false.
      exito = llevada(SqlPanel(r)) && exito;
      agregar(exito ? "OK: Panel Ingresado correctamente" : "Falla: Panel No ingresado");
    }

    for (const GrupoSensores& g : kGrupos) {
      const int primera = EnteroCelda(fila[g.inicial]), ultima = EnteroCelda(fila[g.final]);
      // A zero at either end means that the chamber has no sensors of this group: nothing is sent
      // or logged for it.
      if (primera == 0 || ultima == 0) continue;
      // Relies on the three prefix fields having consecutive indexes, in the order of prefijos.
      const std::string& prefijo = prefijos[g.prefijo - kPrefijoNormal];
      int posicion = 0, orden = 8;
      // With primera 5, ultima 7 and prefix T, addresses 5, 6 and 7 go out as T1, T2 and T3, with
      // posicion 1, 2, 3 and orden 10, 12, 14. The counter is an int, so a range ending at 32767
      // still terminates.
      for (int s = primera; s <= ultima; ++s) {
        posicion += 1;
        orden += 2;
        exito = llevada(SqlSensor(s, g.tipo, r, prefijo + N(s - primera + 1), orden, posicion)) &&
                exito;
      }
      agregar(exito ? g.bien : g.mal);
    }
  }

  for (const char* linea : {"---Fin del Proceso---", "*********************",
                            "* Reinicie el zunel *", "*********************"}) {
    agregar(linea);
  }
}

}  // namespace zunel
