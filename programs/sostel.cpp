// sostel: the watchdog that keeps pravik, in the same folder, running.
#include "watchdog/sostel.h"

#include <sys/stat.h>

#include <QApplication>
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/qt/procesos_qt.h"
#include "platform/qt/senales_qt.h"
#include "platform/ventanas/ventanas_sistema.h"
#include "programs/autoarranque_sostel.h"
#include "watchdog/aviso_pantalla.h"
#include "watchdog/opciones_sostel.h"

namespace {

// Whether the notice belongs on an X display: the platform this process was started for.
bool AvisoEnPantalla() {
  const QByteArray plataforma = qgetenv("QT_QPA_PLATFORM");
  return plataforma.isEmpty() || plataforma.contains("xcb");
}

int Vigilar(char* programa, const zunel::OpcionesSostel& opciones) {
  // sostel's own Qt never meets a display, whose end would end the process: the platform is
  // given as an argument, so that the environment pravik inherits stays the one sostel got.
  char plataforma[] = "-platform";
  char offscreen[] = "offscreen";
  char* argumentos[] = {programa, plataforma, offscreen, nullptr};
  int cuenta = 3;
  QApplication app(cuenta, argumentos);
  const std::filesystem::path carpeta = QCoreApplication::applicationDirPath().toStdString();

  zunel::ProcesosQt procesos;
  zunel::VentanasSistema ventanas("", carpeta);
  zunel::Sostel sostel(ventanas, procesos, carpeta, zunel::kIntervaloTimer1, opciones.limiteCiclo);
  if (!sostel.Iniciar()) return 0;

  auto entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert("QT_QPA_PLATFORM", "xcb");
  zunel::AvisoPantalla aviso(QCoreApplication::applicationFilePath(), {"--aviso"}, entorno,
                             [&ventanas] { return ventanas.PantallaResponde(); });
  aviso.alCerrar = [] { QCoreApplication::exit(0); };
  if (AvisoEnPantalla()) sostel.alMostrar = [&aviso](const auto& m) { aviso.Mostrar(m); };
  // A termination signal ends the watchdog (and its notice) through the loop; pravik goes on.
  zunel::SenalesTerminacion senales([](int) { QCoreApplication::exit(0); });
  return app.exec();
}

}  // namespace

int main(int argc, char** argv) {
  // What it makes in the program folder (its lock) is for the installation's group, as pravik's.
  umask(S_IRWXO);
  // A write to a display that went away raises SIGPIPE; a handler, unlike SIG_IGN, is not
  // inherited by pravik.
  std::signal(SIGPIPE, [](int) {});
  if (argc == 2 && (std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h")) {
    std::fputs(zunel::kUsoSostel, stdout);
    return 0;
  }
  if (auto codigo = zunel::AtenderAutoarranque(argc, argv)) return *codigo;
  std::string error;
  const auto opciones = zunel::LeerOpciones({argv + 1, argv + argc}, error);
  if (!opciones) {
    std::fprintf(stderr, "sostel: %s\n%s", error.c_str(), zunel::kUsoSostel);
    return 2;
  }
  if (opciones->aviso) {
    int cuenta = 1;
    QApplication app(cuenta, argv);
    return zunel::MostrarAvisoHastaCerrar();
  }
  return Vigilar(argv[0], *opciones);
}
