#pragma once
// Loading the plant described in the grid into the web application's plant tables, one
// gateway request a step, each step judged by whether the gateway answered its SQL text.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "configurator/modelo_form1.h"
#include "web/gateway_sql.h"

namespace zunel {

// The five deletes, one a line, three of them ending in a blank.
inline constexpr const char* kSqlBorrado =
    "delete from zq_camara\r\ndelete from zq_sensorxproceso \r\ndelete from zq_sensorxcamara \r\n"
    "delete from zq_configuracion \r\ndelete from zq_panel";

// The text between apostrophes in a statement: each apostrophe doubled, so it stays one value.
std::string TextoSql(std::string_view texto);

std::string SqlConfiguracion(const std::string& nombre, const std::string& segundoNombre);
// The cells must have passed RevisarParaProcesar.
std::string SqlCamara(int fila, const ModeloForm1::Fila& celdas);
// The twelve controller parameters of the chamber's panel.
std::string SqlPanel(int fila);
std::string SqlSensor(int direccion, int tipo, int fila, const std::string& nombre, int orden,
                      int posicion);

// The number in "Numero de camaras", rounded.
double NumeroCamaras(const ModeloForm1& form);
// A cell's leading number rounded into 16 bits; an out-of-range cell gives 0 (it was refused).
int16_t EnteroCelda(const std::string& celda);

// Why nothing may be sent: a chamber count larger than the grid's rows, a numeric cell of a
// chamber row outside 16 bits, a pallet count that is no finite number, or a text that goes into
// the statements with a character Windows-1252 lacks. The text names the field, or the row and
// the column, and the character.
std::optional<std::string> RevisarParaProcesar(const ModeloForm1& form);

// The processing from its first log line to its last; the caller has checked the form.
void ProcesarPlanta(const ModeloForm1& form, GatewaySql& gateway,
                    const std::function<void(const std::string&)>& agregarResultado);

}  // namespace zunel
