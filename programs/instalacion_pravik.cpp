/*
 * Assembles the acquisition program and runs it. The constructor connects settings, engine, store,
 * window and web publication through references and callbacks, and Ejecutar then does the start-up
 * and enters Qt's event loop. Cycle steps go from the engine through pasos_ to the store, while
 * dates go to publicacion_, whose worker hands its results back to the window's thread.
 */
#include "programs/instalacion_pravik.h"

#include <QApplication>
#include <QLocale>
#include <QSysInfo>
#include <cstdlib>

#include "console/qt/ventana_diagnostico.h"
#include "console/qt/ventana_tendencia.h"

namespace zunel {
namespace {

std::string NombreEquipo() {
  if (const char* nombre = std::getenv("COMPUTERNAME"); nombre && *nombre) return nombre;
  return QSysInfo::machineHostName().toStdString();
}

}  // namespace

// Members are built in the header's order, whatever the order here. pasos_ gets almacen_ before
// that is built and only keeps the reference; the callbacks naming publicacion_, the last member,
// must likewise not run until construction is over.
InstalacionPravik::InstalacionPravik(const std::filesystem::path& carpeta)
    : carpeta_(carpeta),
      ajustes_(carpeta / kArchivoAjustesPravik),
      secretos_(carpeta, "zunel.key"),
      registro_(ajustes_, secretos_),
      claveOperador_(ajustes_),
      anunciador_(carpeta),
      pasos_(
          almacen_, [this](const FechaHora& f) { publicacion_.PublicarFecha(f); }, anunciador_),
      motor_(lineas_.Punteros(), ui_, reloj_, procesos_, pasos_, carpeta),
      almacen_(conexion_, conexionAccess_, motor_, saf_, ui_, reloj_, carpeta,
               [this](const FechaHora& f) { publicacion_.PublicarFecha(f); }),
      tendencia_(motor_.historia, motor_.tabla, reloj_, controlesTendencia_),
      ventana_(controlesConsola_, motor_.controles, almacen_.controles, controlesWeb_),
      consola_({controlesConsola_, motor_, almacen_, saf_, registro_, ui_, reloj_, carpeta,
                claveOperador_, [this](const FechaHora& f) { publicacion_.PublicarFecha(f); },
                [this](const std::string& titulo) { anunciador_.Anunciar(titulo); },
                NombreEquipo()}),
      senales_([this](int senal) {
        // Logged before Salir, while the engine and its log are still running.
        motor_.registro.Registrar(std::string("pravik termina por la senal ") + NombreSenal(senal),
                                  false);
        ventana_.Salir();
      }),
      publicacion_(http_, controlesWeb_, [this](std::function<void()> mostrar) {
        // From the worker: the window's thread runs it between events, then shows the models.
        QMetaObject::invokeMethod(
            &ventana_,
            [this, mostrar = std::move(mostrar)] {
              mostrar();
              ventana_.Refrescar();
            },
            Qt::QueuedConnection);
      }) {
  // With a comma as the system's decimal mark, a reading of 253 tenths goes into saf.dat as
  // "25,30".
  const char separador = QLocale::system().decimalPoint().at(0).toLatin1();
  motor_.ciclo.SeparadorDecimal = separador;
  motor_.ciclo.LineasALaVez = true;
  almacen_.archivoSaf.SeparadorDecimal = separador;
  almacen_.tamano.SeparadorDecimal = separador;
  ventana_.FijarAcciones(&consola_);
  // Owned by the main window, which it lies over.
  ventana_.FijarTendencia(new VentanaTendencia(tendencia_, controlesTendencia_, &ventana_));
  ventana_.FijarDiagnostico(new VentanaDiagnostico(motor_, reloj_));
  // Until this call ui_ drops messages and alarms without running their alCerrar; from here they
  // reach the window.
  ui_.Fijar(&ventana_);
  vigiaLectura_.setInterval(1000);
  // The timer is declared after anunciador_ and motor_, so it is destroyed before the two objects
  // its callback uses.
  QObject::connect(&vigiaLectura_, &QTimer::timeout,
                   [this] { anunciador_.Lectura(motor_.controles.Timer1Habilitado); });
  vigiaLectura_.start();
}

int InstalacionPravik::Ejecutar() {
  consola_.Iniciar();
  if (secretos_.ClaveInsegura())
    motor_.registro.Registrar("El archivo de clave " + (carpeta_ / "zunel.key").string() +
                                  " puede ser leido por otros usuarios",
                              true);
  // Must stay after the start-up and the key warning: from here VentanaVisible gives the window's
  // real state instead of always true.
  ui_.Iniciando = false;
  ventana_.Abrir();
  return QApplication::exec();
}

}  // namespace zunel
