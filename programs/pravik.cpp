// pravik, the acquisition program.
#include <sys/stat.h>

#include <QApplication>
#include <QLockFile>
#include <filesystem>

#include "programs/instalacion_pravik.h"

int main(int argc, char** argv) {
  // What the program makes in its folder is for the installation's group (0660), not for others.
  umask(S_IRWXO);
  QApplication app(argc, argv);
  QApplication::setApplicationName("pravik");
  const std::filesystem::path carpeta = QCoreApplication::applicationDirPath().toStdString();

  // A second instance ends at once, before touching the window, the settings or the lines.
  QLockFile instancia(QString::fromStdString((carpeta / "pravik.lock").string()));
  if (!instancia.tryLock(0)) return 0;

  zunel::InstalacionPravik pravik(carpeta);
  return pravik.Ejecutar();
}
