#pragma once
// sostel's command line. The normal start takes no arguments.

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "watchdog/mod_sostel.h"

namespace zunel {

struct OpcionesSostel {
  // --limite-ciclo SEGUNDOS: how long pravik's cycle may stand still while reading is on.
  std::chrono::seconds limiteCiclo = kLimiteCiclo;
  // --aviso: this process is the helper that shows the notice on the display.
  bool aviso = false;
};

inline constexpr const char* kUsoSostel =
    "uso: sostel [--limite-ciclo SEGUNDOS]\n"
    "     sostel --autoarranque on|off\n"
    "  --limite-ciclo SEGUNDOS  reinicia pravik cuando lee y no completa un ciclo en ese\n"
    "                           tiempo (300 si no se indica)\n"
    "  --autoarranque on|off    inicia (o deja de iniciar) sostel con la sesion del operador\n";

// The arguments after the program name; nullopt with the reason in `error` when one is wrong.
std::optional<OpcionesSostel> LeerOpciones(const std::vector<std::string>& argumentos,
                                           std::string& error);

}  // namespace zunel
