// mirafen: the plant configuration tool. Started without arguments it opens its two windows;
// the installer's commands (mirafen --help) set its settings without a window.
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QApplication>
#include <filesystem>
#include <iostream>

#include "configurator/configurador.h"
#include "configurator/form1.h"
#include "configurator/form2.h"
#include "configurator/instalador.h"
#include "platform/http/cliente_http_curl.h"

namespace {

// One line of standard input; typed without echo when it comes from a terminal.
std::optional<std::string> LeerSecreto(const std::string& pregunta) {
  const bool terminal = isatty(STDIN_FILENO);
  termios antes{};
  if (terminal && tcgetattr(STDIN_FILENO, &antes) == 0) {
    std::cerr << pregunta << std::flush;
    termios sinEco = antes;
    sinEco.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &sinEco);
  }
  std::string linea;
  const bool leida = static_cast<bool>(std::getline(std::cin, linea));
  if (terminal) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &antes);
    std::cerr << "\n";
  }
  if (!leida) return std::nullopt;
  if (linea.ends_with('\r')) linea.pop_back();
  return linea;
}

}  // namespace

int main(int argc, char** argv) {
  // What the program makes in its folder is for the installation's group (0660), not for others.
  umask(S_IRWXO);
  if (argc > 1) {
    QCoreApplication app(argc, argv);
    zunel::AjustesMirafen ajustes(QCoreApplication::applicationDirPath().toStdString());
    return zunel::OrdenInstalador(std::vector<std::string>(argv + 1, argv + argc), ajustes,
                                  LeerSecreto, isatty(STDIN_FILENO), std::cerr);
  }
  QApplication app(argc, argv);
  const std::filesystem::path carpeta = QCoreApplication::applicationDirPath().toStdString();

  zunel::ClienteHttpCurl cliente;
  zunel::GatewaySql gateway(cliente);
  zunel::AjustesMirafen ajustes(carpeta);
  zunel::Configurador logica(gateway, ajustes, carpeta);
  zunel::Form2 form2(logica.Form2);
  zunel::Form1 form1(logica, form2);
  form1.show();
  form1.Cargar();
  return app.exec();
}
