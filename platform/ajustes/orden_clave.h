#pragma once
// The installer's "--set-password" of pravik and mirafen: a new operator password read from
// standard input, never from the command line (so it stays out of the process list and the
// shell history), and stored as its hash.

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "platform/ajustes/clave_operador.h"

namespace zunel {

// Reads one line after showing the question; nullopt at the end of the input.
using LectorSecreto = std::function<std::optional<std::string>(const std::string& pregunta)>;

// One line of standard input, without its line end; typed without echo at a terminal, where
// the question is shown on standard error.
std::optional<std::string> LeerSecretoDeEntrada(const std::string& pregunta);
bool EntradaEsTerminal();

// Reads the new password (twice when `repetir`, for a person at a terminal) and stores it. The
// exit status: 0 when set, 1 when nothing was changed; `salida` says which, each line led by
// `programa`.
int OrdenPonerClave(const std::string& programa, ClaveOperador& clave, const LectorSecreto& leer,
                    bool repetir, std::ostream& salida);

// A line of `salida` led by `programa`; the exit status 1.
int FallarOrden(const std::string& programa, std::ostream& salida, const std::string& texto);

}  // namespace zunel
