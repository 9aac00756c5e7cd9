// pravik, the acquisition program. Started without arguments it runs the plant; the installer's
// command (pravik --help) sets the operator password without a window.
#include <sys/stat.h>

#include <QApplication>
#include <QLockFile>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "platform/ajustes/orden_clave.h"
#include "platform/qt/traduccion_qt.h"
#include "programs/instalacion_pravik.h"

namespace {

constexpr const char* kAyuda =
    R"(Uso: pravik                 el programa de adquisicion (sin argumentos)
     pravik --set-password  fija la clave del operador
     pravik --help          este texto

La clave se lee de la entrada estandar, una linea, y se guarda en pravik.ini junto al programa
como hash Argon2id.
)";

int OrdenInstalador(const std::vector<std::string>& argumentos,
                    const std::filesystem::path& carpeta) {
  if (argumentos == std::vector<std::string>{"--help"} ||
      argumentos == std::vector<std::string>{"-h"}) {
    std::cout << kAyuda;
    return 0;
  }
  if (argumentos == std::vector<std::string>{"--set-password"}) {
    zunel::ArchivoAjustes ajustes(carpeta / zunel::kArchivoAjustesPravik);
    zunel::ClaveOperador clave(ajustes);
    return zunel::OrdenPonerClave("pravik", clave, zunel::LeerSecretoDeEntrada,
                                  zunel::EntradaEsTerminal(), std::cerr);
  }
  std::cerr << "pravik: argumentos desconocidos\n" << kAyuda;
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  // What the program makes in its folder is for the installation's group (0660), not for others.
  umask(S_IRWXO);
  if (argc > 1) {
    QCoreApplication app(argc, argv);
    return OrdenInstalador(std::vector<std::string>(argv + 1, argv + argc),
                           QCoreApplication::applicationDirPath().toStdString());
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("pravik");
  zunel::TraducirQtAlEspanol(app);
  const std::filesystem::path carpeta = QCoreApplication::applicationDirPath().toStdString();

  // A second instance ends at once, before touching the window, the settings or the lines.
  QLockFile instancia(QString::fromStdString((carpeta / "pravik.lock").string()));
  if (!instancia.tryLock(0)) return 0;

  zunel::InstalacionPravik pravik(carpeta);
  return pravik.Ejecutar();
}
