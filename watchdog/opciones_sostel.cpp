/*
 * Looks each argument up in a table whose entries say whether a value follows and which function
 * applies it to the options. The first unknown name, missing value or refused value ends the walk
 * with nullopt and a reason in error. Options not given keep their defaults, and a repeated one is
 * applied again, so its last value wins.
 */
#include "watchdog/opciones_sostel.h"

#include <charconv>
#include <functional>

namespace zunel {
namespace {

// A week: longer than any cycle can take, and far from overflowing the clock's arithmetic.
constexpr int64_t kLimiteMaximo = 7 * 24 * 3600;

struct Opcion {
  const char* nombre;
  bool conValor;
  // Applies the option; false with the reason in `error` when its value is wrong.
  std::function<bool(OpcionesSostel&, const std::string& valor, std::string& error)> aplicar;
};

bool LeerLimite(OpcionesSostel& o, const std::string& valor, std::string& error) {
  int64_t segundos = 0;
  const auto [fin, fallo] = std::from_chars(valor.data(), valor.data() + valor.size(), segundos);
  // from_chars stops at the first character that is no digit, so the end pointer must reach the
  // end of the text: "300s" parses 300 but is refused, as are an empty value and one too large for
  // int64_t.
  if (fallo != std::errc() || fin != valor.data() + valor.size() || segundos < 1 ||
      segundos > kLimiteMaximo) {
    error = "--limite-ciclo espera segundos entre 1 y " + std::to_string(kLimiteMaximo) +
            ", no \"" + valor + "\"";
    return false;
  }
  o.limiteCiclo = std::chrono::seconds(segundos);
  return true;
}

const Opcion kOpciones[] = {
    {"--limite-ciclo", true, LeerLimite},
    {"--aviso", false,
     [](OpcionesSostel& o, const std::string&, std::string&) { return o.aviso = true; }},
};

}  // namespace

std::optional<OpcionesSostel> LeerOpciones(const std::vector<std::string>& argumentos,
                                           std::string& error) {
  OpcionesSostel opciones;
  for (size_t i = 0; i < argumentos.size(); ++i) {
    const Opcion* opcion = nullptr;
    for (const Opcion& o : kOpciones) {
      if (argumentos[i] == o.nombre) opcion = &o;
    }
    if (!opcion) {
      error = "opcion desconocida \"" + argumentos[i] + "\"";
      return std::nullopt;
    }
    std::string valor;
    if (opcion->conValor) {
      // The increment consumes the value, so the loop does not read it as an option.
      if (++i == argumentos.size()) {
        error = std::string(opcion->nombre) + " necesita un valor";
        return std::nullopt;
      }
      valor = argumentos[i];
    }
    if (!opcion->aplicar(opciones, valor, error)) return std::nullopt;
  }
  return opciones;
}

}  // namespace zunel
