/*
 * Connects the data store and loads the list of points it works on. ConectarBaseDatos closes what
 * was open, turns the panel's texts into parameters, opens the main database, empties the live
 * table when it is mirrored, and has CargarPuntos fill the shared point table. The order matters,
 * since loading the points also inserts their rows into the live table. A step that reports
 * failure leaves through Fallo, which sets the state, icons and label, so EstadoConexion becomes 1
 * only after the points are loaded.
 */
#include "store/conexion_base.h"

#include <cctype>
#include <vector>

#include "platform/db/archivo_vivo.h"
#include "platform/numeros.h"
#include "platform/textos.h"

namespace zunel {
namespace {

constexpr const char* kAdvertencia = "Advertencia :No esta conectado a la base de datos.";

// Letter case is ignored, so "SQLite" and "SQLITE" both match. The cast to unsigned char is needed
// because tolower is undefined for negative characters.
bool EsSQLite(const std::string& proveedor) {
  std::string p;
  for (char ch : proveedor) p += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return p == "sqlite";
}

// A 16-bit integer column; nullopt when missing, not a number, or out of range.
std::optional<int16_t> Entero16(const std::optional<std::string>& texto) {
  if (!texto || !EmpiezaConNumero(*texto)) return std::nullopt;
  return RedondearInt16(NumeroInicial(*texto));
}

}  // namespace

std::string ConexionBase::ConstruirCadena(const ControlesDatos& controles,
                                          ParametrosConexion& parametros) {
  auto partes = Partir(controles.Textdbserver, ';');
  std::string usuario, clave, servidor, base;
  // Fewer than three parts leaves user, password, server and base empty: "(local)\SQLExpress" has
  // no semicolon and gives one part. Parts after the third are ignored.
  if (partes.size() >= 3) {
    usuario = partes[0];
    clave = partes[1];
    servidor = partes[2];
    base = controles.Textdbbase;
  }
  parametros.proveedor = std::string(Recortar(controles.txtProvider));
  parametros.usuario = usuario;
  parametros.clave = clave;
  parametros.servidor = servidor;
  // The embedded database needs no logon: its file is the database name alone.
  parametros.base = EsSQLite(parametros.proveedor) ? controles.Textdbbase : base;
  parametros.controladorOdbc = controles.controladorOdbc;
  return "Provider='" + parametros.proveedor + "';Data Source=" + servidor +
         ";Persist Security Info=True;User ID=" + usuario + ";Password=" + clave +
         ";Initial Catalog=" + base;
}

void ConexionBase::ConectarBaseDatos() {
  auto& estado = c_.estado;
  c_.Conexion.Cerrar();
  if (estado.GrabarEnAccess) c_.ConexionAccess.Cerrar();
  estado.EstadoConexion = 0;

  ParametrosConexion parametros;
  parametros.carpeta = c_.carpeta;
  estado.CadenaConexion = ConstruirCadena(c_.controles, parametros);
  if (!c_.Conexion.Abrir(parametros, std::chrono::seconds(120)))
    return Fallo(c_.Conexion.UltimoError());

  if (estado.GrabarEnAccess) {
    // From here CadenaConexion describes the live table instead of the main database; the open
    // below takes its parameters from ParametrosArchivoVivo, not from this text.
    estado.CadenaConexion =
        "Driver={Microsoft Access Driver (*.mdb)};Dbq=" + (c_.carpeta / "access.db").string() +
        ";Uid=Admin;Pwd=;";
    // The old rows go first because CargarPuntos inserts one for each point; without the delete a
    // reconnection would add them again.
    if (!c_.ConexionAccess.Abrir(ParametrosArchivoVivo(c_.carpeta), std::chrono::seconds(120)) ||
        !c_.ConexionAccess.Ejecutar("delete from temperaturas_actuales"))
      return Fallo(c_.ConexionAccess.UltimoError());
  }

  std::string falla;
  if (!CargarPuntos(falla)) return Fallo(falla);

  c_.puertos.MostrarEstado(0);
  estado.EstadoConexion = 1;
  if (!c_.controles.Image2Visible[1]) {
    c_.controles.Image2Visible[1] = true;
    c_.controles.Image2Visible[0] = false;
  }
}

bool ConexionBase::CargarPuntos(std::string& falla) {
  // The inner join drops readings that have no sensor row. The order, type first and then module,
  // decides each point's index in the table, which the history arrays share.
  auto consulta = c_.Conexion.Consultar(
      "SELECT "
      "a1.LecturaDirModulo,a1.LecturaDirTipo,a1.LecturaValor,a1.LecturaError,a1.LecturaValor,"
      "b1.Nombre_modulo from zunellecturas a1,zq_sensorxcamara b1"
      "  Where a1.Lecturadirmodulo = b1.Lecturadirmodulo And a1.LecturaDirTipo = b1.LecturaDirTipo"
      "  order by a1.lecturadirtipo,a1.lecturadirmodulo");
  if (!consulta) {
    falla = c_.Conexion.UltimoError();
    return false;
  }
  c_.controles.LabelConexion = "Conectado";

  auto& tabla = c_.tabla;
  tabla.NumLecturas = 0;
  const std::string fecha = TextoFechaHora(c_.reloj.HoraLocal());
  while (!consulta->Fin()) {
    auto modulo = Entero16(consulta->Texto("lecturadirmodulo"));
    auto tipo = Entero16(consulta->Texto("Lecturadirtipo"));
    auto nombre = consulta->Texto("nombre_modulo");
    if (!modulo || !tipo || !nombre) {
      falla = "Fila de sensores sin direccion, tipo o nombre validos";
      return false;
    }
    if (tabla.NumLecturas >= TablaPuntos::kCapacidad) {
      falla = "Mas de 1201 puntos configurados";
      return false;
    }
    // Valor is not taken from the row: the slot keeps the value it had, and that value goes into
    // the live table.
    Lectura& punto = tabla.Lecturas[tabla.NumLecturas];
    punto.DirModulo = *modulo;
    punto.DirTipo = *tipo;
    punto.NombreModulo = *nombre;
    if (c_.estado.GrabarEnAccess &&
        !c_.ConexionAccess.Ejecutar(
            " insert into temperaturas_actuales(slave,address,valor,fecha) values (" +
            std::to_string(punto.DirModulo) + "," + std::to_string(CodigoRegistro(punto.DirTipo)) +
            "," + std::to_string(punto.Valor) + ",'" + fecha + "');")) {
      falla = c_.ConexionAccess.UltimoError();
      return false;
    }
    // Counted only now, so NumLecturas does not cover a row that failed halfway.
    ++tabla.NumLecturas;
    if (!consulta->Siguiente()) {
      falla = c_.Conexion.UltimoError();
      return false;
    }
  }
  // The maximum is the last index and can only grow here: 5 points raise 0 to 4, while a value of
  // 9 stays.
  auto& progreso = c_.controlesAdquisicion.ProgresoMaximo;
  if (progreso + 1 < tabla.NumLecturas) progreso = tabla.NumLecturas - 1;
  return true;
}

void ConexionBase::Fallo(const std::string& falla) {
  auto& controles = c_.controles;
  if (!controles.Image2Visible[0]) {
    controles.Image2Visible[0] = true;
    controles.Image2Visible[1] = false;
  }
  c_.puertos.MostrarEstado(1);
  c_.estado.EstadoConexion = -1;
  controles.LabelConexion = "No conectado";
  if (!c_.estado.ConectandoInicio)
    c_.ui.MostrarMensaje("pravik", std::string(kAdvertencia) + "\r\n" + falla);
  c_.registro.Registrar(kAdvertencia, true);
}

}  // namespace zunel
