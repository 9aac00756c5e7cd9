/*
 * Handles the events of the configurator's forms: the start click checks the numbers and the
 * password, lays out the chambers and opens the configuration page, and the later buttons process,
 * save or reload the grid. Form1 holds the texts and the grid, Form2 the diagram drawn from it,
 * and gateway_ the connection. The start click has to succeed before processing, because it is
 * what fills in the server, port and base path.
 */
#include "configurator/configurador.h"

#include <algorithm>
#include <limits>

#include "configurator/archivo_grilla.h"
#include "configurator/tablas_planta.h"
#include "platform/numeros.h"

namespace zunel {
namespace {

// Without the early return, substr would throw on a blank text, as npos lies past its end. "  a b
// " gives "a b": the inner blank stays.
std::string SinBlancos(const std::string& t) {
  size_t inicio = t.find_first_not_of(" \t");
  if (inicio == std::string::npos) return "";
  return t.substr(inicio, t.find_last_not_of(" \t") - inicio + 1);
}

// The clamp comes before the cast because converting a double outside the int32_t range is
// undefined; 3000000000 becomes 2147483647.
int32_t Entero32(const std::string& celda) {
  double v = RedondearPar(NumeroInicial(celda));
  v = std::clamp(v, double(std::numeric_limits<int32_t>::min()),
                 double(std::numeric_limits<int32_t>::max()));
  return static_cast<int32_t>(v);
}

}  // namespace

void Configurador::Mensaje(const std::string& texto) {
  if (MostrarMensaje) MostrarMensaje(texto);
}

void Configurador::AgregarResultado(const std::string& texto) {
  Form1.TextResultado += texto + "\r\n";
}

void Configurador::Form_Load() {
  Form1.PaginaActual = kPaginaInicio;
  Form1.PaginaDisponible = {true, false, false};
  if (ajustes_.ClaveInsegura()) {
    Mensaje("Atencion: otros usuarios pueden leer el archivo de claves " +
            ajustes_.RutaClave().string() +
            ". Dejelo solo para su dueno (chmod 600) y cambie la clave y el token.");
  }
}

void Configurador::cmdCommand1_Click() {
  const double camaras = RedondearPar(NumeroInicial(Form1.txtText1[kNumeroCamaras]));
  // The negated test also refuses a NaN, which fails both comparisons.
  if (!(camaras >= 0 && camaras <= kMaxCamaras)) {
    Mensaje("El Numero de camaras debe estar entre 0 y " + std::to_string(kMaxCamaras) + ".");
    return;
  }
  const double puerto = RedondearPar(NumeroInicial(Form1.txtText1[kPuertoServidor]));
  if (!(puerto >= 0 && puerto <= 32767)) {
    Mensaje("El Puerto Servidor Web debe estar entre 0 y 32767.");
    return;
  }
  // One row more than the chambers, since row 0 is not a chamber.
  Form1.PonerRows(static_cast<int>(camaras) + 1);

  std::string error;
  switch (ajustes_.ComprobarClave(Form1.txtText1[kClave], &error)) {
    case Comprobacion::Correcta:
      break;
    case Comprobacion::Incorrecta:
      Mensaje("Clave incorrecta");
      return;
    case Comprobacion::Fallo:
      Mensaje("No se pudo comprobar la clave: " + error);
      return;
  }

  const int n = Form1.Rows() - 1;
  // Hides the frames left over from an earlier click with more chambers.
  for (int i = n + 1; i <= kMaxCamaras; ++i) Form2.Frame1[i].Visible = false;
  // The first step brings x to 30, and seven frames fit in a row, the last at x = 750. The eighth
  // would start at 870, so it wraps to x = 30, y = 170.
  int x = -90, y = 20;
  for (int r = 1; r <= n; ++r) {
    x += 120;
    if (x > 800) {
      x = 30;
      y += 150;
    }
    // These columns are overwritten on every accepted click, including positions edited since the
    // last one; the chamber's name is not touched.
    ModeloForm1::Fila& fila = Form1.Grid1[r];
    fila[kColNumero] = std::to_string(r);
    fila[kColX] = std::to_string(x);
    fila[kColY] = std::to_string(y);
    fila[kColAncho] = "100";
    fila[kColAlto] = "140";
    fila[kColMaxPallets] = "100";
    fila[kColTipoCamara] = "NDRA";
    Form2.Frame1[r].Visible = true;
    Form2.CajaCamara[r] = {x, y, 100, 150};
  }
  Form2.RefreshGrid();
  Form1.PaginaDisponible[kPaginaConfiguracion] = true;
  Form1.PaginaActual = kPaginaConfiguracion;

  gateway_.Conexion.Servidor = SinBlancos(Form1.txtText1[kIpServidor]);
  gateway_.Conexion.Puerto = static_cast<int>(puerto);
  gateway_.Conexion.RutaBase = SinBlancos(Form1.txtText1[kUrlServidor]);
}

void Configurador::Grid1_CellChanged(int fila, int /*columna*/) {
  // Row 0 and rows outside the current count have no chamber to draw, and the indexing below
  // relies on this check.
  if (fila < 1 || fila > kMaxCamaras || fila >= Form1.Rows()) return;
  const ModeloForm1::Fila& c = Form1.Grid1[fila];
  Form2.CajaCamara[fila] = {Entero32(c[kColX]), Entero32(c[kColY]), Entero32(c[kColAncho]),
                            Entero32(c[kColAlto])};
  Form2.PonerMarco(fila, c[kColNombre]);
}

void Configurador::cmdGuardar_Click(int indice) {
  switch (indice) {
    case 0:
      ProcesarEnLaWeb();
      break;
    case 1:
      GuardarGrilla();
      break;
    case 2:
      LeerGrillaGuardada();
      break;
  }
}

void Configurador::ProcesarEnLaWeb() {
  if (auto rechazo = RevisarParaProcesar(Form1)) {
    Mensaje(*rechazo);
    return;
  }
  std::string error;
  std::optional<std::string> token = ajustes_.Token(&error);
  if (!token) {
    Mensaje("No hay token del gateway (" + error +
            "); se fija con mirafen --set-token. No se envio nada.");
    return;
  }
  // The token stays in gateway_ only for this run and is read from the settings again for the next
  // one.
  gateway_.Conexion.Token = *token;
  ProcesarPlanta(Form1, gateway_, [this](const std::string& linea) { AgregarResultado(linea); });
  gateway_.Conexion.Token.clear();
  // The result page opens whatever the outcome was, as the lines reported along the way are shown
  // there.
  Form1.PaginaDisponible[kPaginaResultado] = true;
  Form1.PaginaActual = kPaginaResultado;
}

void Configurador::GuardarGrilla() {
  if (auto error = EscribirGrilla(carpeta_ / kArchivoGrilla, Form1.Grid1)) {
    Mensaje("No se pudo guardar " + (carpeta_ / kArchivoGrilla).string() + ": " + *error);
  }
}

void Configurador::LeerGrillaGuardada() {
  LecturaGrilla lectura = LeerGrilla(carpeta_ / kArchivoGrilla, Form1.Grid1);
  // The diagram follows the rows read, as it follows the installer's edits.
  for (int fila : lectura.Filas) Grid1_CellChanged(fila, kColNombre);
  // Rows read before a failure stay in the grid and are already redrawn, so this message does not
  // mean that nothing changed.
  if (!lectura.Bien) Mensaje("Fallo en la lectura");
}

}  // namespace zunel
