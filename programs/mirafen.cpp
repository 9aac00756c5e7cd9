// mirafen: the plant configuration tool. Started without arguments it opens its two windows;
// the installer's commands (mirafen --help) set its settings without a window.
#include <sys/stat.h>

#include <QApplication>
#include <filesystem>
#include <iostream>

#include "configurator/configurador.h"
#include "configurator/form1.h"
#include "configurator/form2.h"
#include "configurator/instalador.h"
#include "platform/http/cliente_http_curl.h"
#include "platform/qt/senales_qt.h"
#include "platform/qt/traduccion_qt.h"

int main(int argc, char** argv) {
  // What the program makes in its folder is for the installation's group (0660), not for others.
  umask(S_IRWXO);
  const std::vector<std::string> argumentos(argv + 1, argv + argc);
  if (argumentos == std::vector<std::string>{"--help"} ||
      argumentos == std::vector<std::string>{"-h"}) {
    std::cout << zunel::kAyudaMirafen;
    return 0;
  }
  if (argc > 1) {
    QCoreApplication app(argc, argv);
    zunel::AjustesMirafen ajustes(QCoreApplication::applicationDirPath().toStdString());
    return zunel::OrdenInstalador(std::vector<std::string>(argv + 1, argv + argc), ajustes,
                                  zunel::LeerSecretoDeEntrada, zunel::EntradaEsTerminal(),
                                  std::cerr);
  }
  QApplication app(argc, argv);
  zunel::TraducirQtAlEspanol(app);
  const std::filesystem::path carpeta = QCoreApplication::applicationDirPath().toStdString();

  zunel::ClienteHttpCurl cliente;
  zunel::GatewaySql gateway(cliente);
  zunel::AjustesMirafen ajustes(carpeta);
  zunel::Configurador logica(gateway, ajustes, carpeta);
  zunel::Form2 form2(logica.Form2);
  zunel::Form1 form1(logica, form2);
  // A termination signal ends it as closing its window does.
  zunel::SenalesTerminacion senales([](int) { QCoreApplication::quit(); });
  form1.show();
  form1.Cargar();
  return app.exec();
}
