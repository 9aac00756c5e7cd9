/*
 * Matches a single argument to a command, reads any secret through the supplied reader, stores it
 * through AjustesMirafen and reports to the given stream. The result is an exit status: 0 for
 * success or help, 2 for arguments it does not know, and the helper's own status for a password
 * command or a failed token command.
 */
#include "configurator/instalador.h"

namespace zunel {

const char* const kAyudaMirafen =
    R"(Uso: mirafen                 la herramienta de configuracion (sin argumentos)
     mirafen --set-password  fija la clave del operador
     mirafen --set-token     fija el token del gateway (32 digitos hexadecimales en minusculas)
     mirafen --help          este texto

Los valores se leen de la entrada estandar, una linea cada uno, y se guardan en mirafen.ini junto
al programa: la clave como hash Argon2id, el token protegido con el archivo de clave de la
instalacion, zunel.key (se crea al primer uso, con modo 0600).
)";

namespace {

int Fallar(std::ostream& salida, const std::string& texto) {
  return FallarOrden("mirafen", salida, texto);
}

void AvisarClaveInsegura(const AjustesMirafen& ajustes, std::ostream& salida) {
  // A warning only: the value is already stored and the exit status stays 0.
  if (ajustes.ClaveInsegura()) {
    salida << "mirafen: ATENCION: otros usuarios pueden leer o escribir "
           << ajustes.RutaClave().string()
           << "; dejelo en modo 0600 y fije de nuevo la clave y el token\n";
  }
}

}  // namespace

int OrdenInstalador(const std::vector<std::string>& argumentos, AjustesMirafen& ajustes,
                    const LectorSecreto& leer, bool repetir, std::ostream& salida) {
  const std::string orden = argumentos.empty() ? "" : argumentos[0];
  // Requiring exactly one argument sends "--set-token abc" to the final branch, so a secret typed
  // on the command line is refused rather than used. An empty list ends there as well.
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
    std::optional<std::string> token = leer("Token del gateway: ");
    // A reader without a value ends the command before PonerToken is called, so the stored token
    // stays as it was.
    if (!token) return Fallar(salida, "no se dio un token; nada cambio");
    if (!ajustes.PonerToken(*token, &error)) {
      return Fallar(salida, "no se pudo fijar el token: " + error + "; nada cambio");
    }
    salida << "mirafen: token del gateway fijado en " << ajustes.Ruta().string() << "\n";
    AvisarClaveInsegura(ajustes, salida);
    return 0;
  }
  salida << "mirafen: argumentos desconocidos\n" << kAyudaMirafen;
  return 2;
}

}  // namespace zunel
