#pragma once
// The installer's commands of mirafen, which set the installation's settings without a window:
//   mirafen --set-password   the operator password, stored as its Argon2id hash
//   mirafen --set-token      the gateway token, stored protected
// Secrets are read from standard input, never from the command line, so that they stay out of
// the process list and the shell history. mirafen's normal start takes no arguments.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "configurator/ajustes_mirafen.h"
#include "platform/ajustes/orden_clave.h"

namespace zunel {

extern const char* const kAyudaMirafen;

// Runs the command in `argumentos` (without the program name); the exit status. `repetir` asks
// twice for a new password, for a person at a terminal.
int OrdenInstalador(const std::vector<std::string>& argumentos, AjustesMirafen& ajustes,
                    const LectorSecreto& leer, bool repetir, std::ostream& salida);

}  // namespace zunel
