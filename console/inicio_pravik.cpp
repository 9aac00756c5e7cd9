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
  // A value that cannot be read runs with its default, and the operator hears of it.
  if (error) d_.motor.registro.Registrar("Error leyendo " + clave + ": " + error->mensaje, true);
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

  CargarEscalas(d_.carpeta, motor.escalas);

  c_.Check1 = Marcado(Leer("lectura_inicio", "0"));
  datos.controles.CheckSAF = Marcado(Leer("Archivo_SAF", "0"));
  c_.Check2 = Marcado(Leer("minimizado_inicio", "0"));
  c_.chkGrabarEn = Marcado(Leer("msaccess", "0"));
  c_.chkNoGenera = Marcado(Leer("nocrc", "0"));
  c_.chkLecturaAgrupada = Marcado(Leer("lectura_agrupada", "0"));

  motor.estado.NoGeneraCRC = c_.chkNoGenera;
  motor.lector.FijarLecturaAgrupada(c_.chkLecturaAgrupada);
  if (c_.Check1) motor.controles.Timer1Habilitado = true;
  if (c_.Check2) c_.Minimizada = true;
  datos.estado.GrabarEnAccess = c_.chkGrabarEn;
  if (datos.controles.CheckSAF) {
    CargarListaSaf(d_.carpeta, d_.saf);
    datos.estado.ReiniciarLineasSaf();
  }

  datos.controles.Textdbserver = Leer("dbserver", "sa;kpw912;(local)\\SQLExpress");
  if (auto e = d_.registro.ProtegerServidorGuardado(kAppName, kSeccion))
    motor.registro.Registrar("No se pudo proteger la clave de dbserver: " + e->mensaje, true);
  datos.controles.Textdbbase = Leer("dbbase", "nodera");
  datos.controles.txtProvider = Leer("dbprovider", "SQLNCLI10");
  datos.controles.controladorOdbc = Leer("odbcdriver", "FreeTDS");

  datos.estado.ConectandoInicio = true;
  for (int intento = 1; intento <= kIntentosBase; ++intento) {
    datos.conexionBase.ConectarBaseDatos();
    if (datos.estado.EstadoConexion == 1) break;
    motor.registro.Registrar(
        "Advertencia :No esta conectado a la base de datos, reintentare en 3 segundos mas. "
        "(intento " +
            std::to_string(intento) + " de 5 )",
        true);
    for (int vez = 0; vez < 2 && !motor.estado.Cerrando; ++vez) {
      d_.ui.ProcesarEventos();
      if (!motor.estado.Cerrando) d_.reloj.Dormir(std::chrono::milliseconds(1500));
    }
    if (motor.estado.Cerrando) break;
  }
  datos.estado.ConectandoInicio = false;
  // Closed while it waited for the database: nothing more is opened.
  if (motor.estado.Cerrando) return;

  VistaModulo();

  motor.controles.Textcomcfg[0] = Leer("comcfg", "9600,N,8,1");
  motor.controles.Textcom[0] = Leer("com", "1");
  motor.controles.Textcomcfg[1] = Leer("com2cfg", "9600,N,8,1");
  motor.controles.Textcom[1] = Leer("com2", "");
  motor.puertos.Estado.Rs485 = LineasRs485(Leer("rs485", ""));
  AplicarVentanas();

  c_.Txtdiferencia = Leer("diferencia", "4");
  datos.estado.DiferenciaMinima = DiferenciaDe(c_.Txtdiferencia);

  motor.puertos.AbrirPuerto(0);
  motor.puertos.AbrirPuerto(1);
  datos.estado.ReiniciarHistoria();
  if (d_.publicarFecha) d_.publicarFecha(d_.reloj.HoraLocal());
}

}  // namespace zunel
