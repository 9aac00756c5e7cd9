#include "configurator/instalador.h"

namespace zunel {

const char* const kAyudaMirafen =
    R"(Usage: mirafen                 the configuration tool (no arguments)
       mirafen --set-password  sets the operator password
       mirafen --set-token     sets the gateway token (32 lower-case hexadecimal digits)
       mirafen --help          this text

The values are read from standard input, one line each, and kept in mirafen.ini beside the
program: the password as an Argon2id hash, the token protected under the installation's key
file zunel.key (created on first use, mode 0600).
)";

namespace {

int Fallar(std::ostream& salida, const std::string& texto) {
  return FallarOrden("mirafen", salida, texto);
}

void AvisarClaveInsegura(const AjustesMirafen& ajustes, std::ostream& salida) {
  if (ajustes.ClaveInsegura()) {
    salida << "mirafen: WARNING: " << ajustes.RutaClave().string()
           << " can be read or written by other users; make it 0600 and set the secrets again\n";
  }
}

}  // namespace

int OrdenInstalador(const std::vector<std::string>& argumentos, AjustesMirafen& ajustes,
                    const LectorSecreto& leer, bool repetir, std::ostream& salida) {
  const std::string orden = argumentos.empty() ? "" : argumentos[0];
  if (argumentos.size() == 1 && (orden == "--help" || orden == "-h")) {
    salida << kAyudaMirafen;
    return 0;
  }
  if (argumentos.size() == 1 && orden == "--set-password") {
    const int estado = OrdenPonerClave("mirafen", ajustes.Clave(), leer, repetir, salida);
    if (estado == 0) AvisarClaveInsegura(ajustes, salida);
    return estado;
  }
  if (argumentos.size() == 1 && orden == "--set-token") {
    std::string error;
    std::optional<std::string> token = leer("Gateway token: ");
    if (!token) return Fallar(salida, "no token given; nothing changed");
    if (!ajustes.PonerToken(*token, &error)) return Fallar(salida, error + "; nothing changed");
    salida << "mirafen: gateway token set in " << ajustes.Ruta().string() << "\n";
    AvisarClaveInsegura(ajustes, salida);
    return 0;
  }
  salida << "mirafen: unknown arguments\n" << kAyudaMirafen;
  return 2;
}

}  // namespace zunel
