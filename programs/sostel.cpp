// sostel: the watchdog that keeps pravik, in the same folder, running.
#include "watchdog/sostel.h"

#include <QApplication>

#include "platform/qt/procesos_qt.h"
#include "platform/ventanas/ventanas_sistema.h"
#include "programs/autoarranque_sostel.h"

int main(int argc, char** argv) {
  if (auto codigo = zunel::AtenderAutoarranque(argc, argv)) return *codigo;
  // The watchdog must also run where no display answers; pravik's window channel then serves.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "xcb;offscreen");
  QApplication app(argc, argv);
  const std::filesystem::path carpeta = QCoreApplication::applicationDirPath().toStdString();

  zunel::ProcesosQt procesos;
  zunel::VentanasSistema ventanas("", carpeta);
  zunel::Sostel sostel(ventanas, procesos, carpeta);
  if (!sostel.Iniciar()) return 0;
  return app.exec();
}
