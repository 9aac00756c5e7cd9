// simweb: stands in for the plant's web application on loopback.
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "tools/simweb/servidor_simweb.h"

namespace {

// The defaults and limits quoted here repeat those of OpcionesSimweb, kMaximoFechas and
// kMaximoCuerpo, so a change there needs one here.
constexpr const char* kAyuda = R"(Usage: simweb --token HEX [options]

Plays the plant web application's two pages on 127.0.0.1, for development and tests:
  POST /zq/vb2php.php            records a time stamp (fecha=...); a GET answers the last one
  POST <base>/gateway/exec.php   body secret=<token>&sql=<SQL with each ' as *=*>; runs the SQL
                                 on the plant database and answers the SQL text with its
                                 apostrophes, or the database's error text
It keeps the last 1000 time stamps and answers 413 to a body over 1 MiB.
Texts travel in Windows-1252. SQL Server qualifiers such as nodera.dbo. are dropped before the
SQL runs on SQLite.

Options:
  --port N       TCP port (default 0: a free one); the address is printed on start
  --db FILE      SQLite plant database, created with the plant tables when missing
                 (default simweb.db)
  --base PATH    base path of the gateway page (default ./zq2, served as /zq2/gateway/exec.php)
  --token HEX    gateway token, 32 lower-case hexadecimal digits; the environment variable
                 SIMWEB_TOKEN serves too, and keeps the token out of the process list
  --help         this text
)";

// An empty token fails on its length, so the server does not start without one. Upper-case digits
// are refused because the gateway compares byte by byte.
bool TokenValido(std::string_view token) {
  return token.size() == 32 &&
         token.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// Returns the exit code, so that main can report and leave in one statement.
int Fallar(const std::string& texto) {
  std::cerr << "simweb: " << texto << "\n(simweb --help lists the options)\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  zunel::simweb::OpcionesSimweb opciones;
  // Read before the options, so that --token overrides the environment.
  if (const char* token = std::getenv("SIMWEB_TOKEN")) opciones.Token = token;

  for (int i = 1; i < argc; ++i) {
    std::string_view opcion = argv[i];
    if (opcion == "--help" || opcion == "-h") {
      std::cout << kAyuda;
      return 0;
    }
    // Past --help each option takes a value. This test comes before the name is looked at, so a
    // misspelt last option ends here too, hence the double wording.
    if (i + 1 >= argc) return Fallar("unknown option or missing value: " + std::string(opcion));
    std::string valor = argv[++i];
    if (opcion == "--port") {
      size_t usado = 0;
      int puerto = -1;
      try {
        // std::stoi throws on text without a number or beyond int, which leaves puerto at -1 to be
        // refused below. It also stops quietly at the first foreign character: "80x" gives 80 with
        // usado 2 against a size of 3, and is refused as well.
        puerto = std::stoi(valor, &usado);
      } catch (...) {
      }
      if (usado != valor.size() || puerto < 0 || puerto > 65535)
        return Fallar("bad port: " + valor);
      opciones.Puerto = puerto;
    } else if (opcion == "--db") {
      opciones.BaseDatos = valor;
    } else if (opcion == "--base") {
      opciones.RutaBase = valor;
    } else if (opcion == "--token") {
      opciones.Token = valor;
    } else {
      return Fallar("unknown option: " + std::string(opcion));
    }
  }
  if (!TokenValido(opciones.Token)) {
    return Fallar(
        "a gateway token of 32 lower-case hexadecimal digits is needed (--token or SIMWEB_TOKEN)");
  }

  zunel::simweb::ServidorSimweb servidor(opciones);
  // Set before Atender, because the request handlers call it from the server's threads.
  servidor.Anotar = [](const std::string& linea) { std::cout << linea << std::endl; };
  if (auto error = servidor.Abrir()) return Fallar(*error);
  // Printed after Abrir, since port 0 turns into a real number only once the socket is bound.
  // std::endl flushes the lines before Atender blocks.
  std::cout << "simweb listening on http://" << opciones.Direccion << ":" << servidor.Puerto()
            << "\n"
            << "  time stamp " << zunel::simweb::kPaginaFecha << ", gateway "
            << servidor.RutaGateway() << ", database " << opciones.BaseDatos << std::endl;
  servidor.Atender();
  return 0;
}
