// The load of pravik's main window, in its fixed order; no step is skipped because an earlier
// one failed.
#include <string>

#include "console/consola_pravik.h"
#include "console/escalas.h"
#include "console/lista_saf.h"
#include "platform/numeros.h"

namespace zunel {

ConsolaPravik::ConsolaPravik(DependenciasConsola d) : d_(std::move(d)), c_(d_.controles) {}

std::string ConsolaPravik::Leer(const std::string& clave, const std::string& porDefecto) {
  std::optional<ErrorAjustes> error;
  std::string valor = d_.registro.GetRegString(kAppName, kSeccion, clave, porDefecto, error);
  // A value that cannot be read runs with its default, and the operator hears of it: once for
  // the file, then for each value that fails for a reason of its own. The file's fault repeated
  // for every setting would push its report out of the event log.
  if (!error) return valor;
  const bool primera = !ajustesIlegibles_;
  if (primera) {
    ajustesIlegibles_ = true;
    errorArchivo_ = error->mensaje;
    d_.motor.registro.Registrar(
        "pravik.ini no se pudo leer: " + error->mensaje + "; se usan los valores por omision",
        true);
  }
  if (primera || error->mensaje != errorArchivo_)
    d_.motor.registro.Registrar("Error leyendo " + clave + ": " + error->mensaje, true);
  return valor;
}

static bool Marcado(const std::string& texto) {
  return RedondearPar(NumeroInicial(texto)) != 0;
}

int16_t ConsolaPravik::DiferenciaDe(const std::string& texto) const {
  double decimas = RedondearPar(NumeroInicial(texto) * 10);
  if (decimas > 32767) decimas = 32767;
  return static_cast<int16_t>(decimas < 10 ? 10 : decimas);
}

void ConsolaPravik::AnunciarTitulo() {
  if (d_.anunciarTitulo) d_.anunciarTitulo(c_.Caption);
}

void ConsolaPravik::Iniciar() {
  auto& motor = d_.motor;
  auto& datos = d_.almacen;
  motor.estado.CicloEnCurso = false;
  PanelActual = 1;
  motor.puertos.Estado.AvisarCadaDesconexion = false;
  motor.puertos.Estado.EstadoIconos = -1;
  motor.estado.ValorFalsoDesde = 9999;

  c_.lblVersion = std::to_string(ZUNEL_VERSION_MAJOR) + "." + std::to_string(ZUNEL_VERSION_MINOR) +
                  " rev." + std::to_string(ZUNEL_VERSION_PATCH) + " Corriendo en " +
                  d_.nombreEquipo + " (Diciembre 2011)";
  c_.Caption = kTitulo;
  AnunciarTitulo();

  for (const int linea : CargarEscalas(d_.carpeta, motor.escalas))
    motor.registro.Registrar(std::string(kArchivoEscalas) + ", linea " + std::to_string(linea) +
                                 ": el factor no es un numero; la linea no se usa",
                             true);

  c_.Check1 = Marcado(Leer("lectura_inicio", "0"));
  datos.controles.CheckSAF = Marcado(Leer("Archivo_SAF", "0"));
  c_.Check2 = Marcado(Leer("minimizado_inicio", "0"));
  c_.chkGrabarEn = Marcado(Leer("msaccess", "0"));
  c_.chkNoGenera = Marcado(Leer("nocrc", "0"));
  c_.chkLecturaAgrupada = Marcado(Leer("lectura_agrupada", "0"));

  motor.estado.NoGeneraCRC = c_.chkNoGenera;
  motor.lector.FijarLecturaAgrupada(c_.chkLecturaAgrupada);
  if (c_.Check2) c_.Minimizada = true;
  datos.estado.GrabarEnAccess = c_.chkGrabarEn;
  if (datos.controles.CheckSAF) {
    CargarListaSaf(d_.carpeta, d_.saf);
    datos.estado.ReiniciarLineasSaf();
  }

  // A new installation (no settings file yet) starts on the embedded database, at once, and
  // keeps it in a new pravik.ini; SQL Server is chosen in the database panel.
  const bool nueva = !d_.registro.Existe();
  if (nueva) PrimeraInstalacion();
  datos.controles.Textdbserver =
      Leer("dbserver", nueva ? kServidorEmbebido : "sa;kpw912;(local)\\SQLExpress");
  if (auto e = d_.registro.ProtegerServidorGuardado(kAppName, kSeccion))
    motor.registro.Registrar("No se pudo proteger la clave de dbserver: " + e->mensaje, true);
  datos.controles.Textdbbase = Leer("dbbase", nueva ? kBaseEmbebida : "nodera");
  datos.controles.txtProvider = Leer("dbprovider", nueva ? kProveedorEmbebido : "SQLNCLI10");
  datos.controles.controladorOdbc = Leer("odbcdriver", "FreeTDS");

  datos.estado.ConectandoInicio = true;
  // On the event loop: the window shows before the first attempt.
  inicio_.Programar(d_.reloj.Ahora(), [this] { IntentarConexion(1); });
}

void ConsolaPravik::PrimeraInstalacion() {
  std::string errores;
  Escribir("dbprovider", kProveedorEmbebido, errores);
  Escribir("dbbase", kBaseEmbebida, errores);
  Escribir("dbserver", kServidorEmbebido, errores);
  if (errores.empty()) {
    d_.motor.registro.Registrar(
        std::string("Instalacion nueva: se usa la base embebida ") + kBaseEmbebida, false);
  } else {
    // It still runs on the embedded database; the next start would try SQL Server.
    d_.motor.registro.Registrar("No se pudo guardar la configuracion inicial: " + errores, true);
  }
}

void ConsolaPravik::IntentarConexion(int intento) {
  auto& motor = d_.motor;
  auto& datos = d_.almacen;
  // Closed while it waited for the database: nothing more is opened.
  if (motor.estado.Cerrando) {
    datos.estado.ConectandoInicio = false;
    return;
  }
  motor.controles.TextTiempo = "Conectando con la base de datos (intento " +
                               std::to_string(intento) + " de " + std::to_string(kIntentosBase) +
                               ")";
  datos.conexionBase.ConectarBaseDatos();
  if (datos.estado.EstadoConexion == 1) {
    TerminarInicio();
    return;
  }
  motor.registro.Registrar(
      "Advertencia :No esta conectado a la base de datos, reintentare en 3 segundos mas. "
      "(intento " +
          std::to_string(intento) + " de 5 )",
      true);
  // The pause is a deadline: the window answers meanwhile.
  inicio_.Programar(d_.reloj.Ahora() + d_.pausaIntentos, [this, intento] {
    if (intento < kIntentosBase) {
      IntentarConexion(intento + 1);
    } else {
      TerminarInicio();
    }
  });
}

void ConsolaPravik::TerminarInicio() {
  auto& motor = d_.motor;
  auto& datos = d_.almacen;
  datos.estado.ConectandoInicio = false;
  if (motor.estado.Cerrando) return;
  motor.controles.TextTiempo.clear();
  // Reading starts once the database has been tried.
  if (c_.Check1) motor.controles.Timer1Habilitado = true;

  VistaModulo();

  LeerLineas(0);
  motor.puertos.Estado.Rs485 = LineasRs485(Leer("rs485", ""));
  AplicarVentanas();

  c_.Txtdiferencia = Leer("diferencia", "4");
  datos.estado.DiferenciaMinima = DiferenciaDe(c_.Txtdiferencia);

  for (int linea = 0; linea < kLineas; ++linea) motor.puertos.AbrirPuerto(linea);
  datos.estado.ReiniciarHistoria();
  if (d_.publicarFecha) d_.publicarFecha(d_.reloj.HoraLocal());
}

}  // namespace zunel
