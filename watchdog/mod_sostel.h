#pragma once
// The watchdog's check: pravik's main window exists and its cycle moves, or pravik is started
// again from the watchdog's own folder.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/procesos.h"
#include "platform/reloj.h"
#include "platform/ventanas/ventanas.h"

namespace zunel {

// The lookup compares whole captions without regard to case, so pravik's "Zunel VEX" matches.
inline constexpr const char* kTituloZunel = "Zunel Vex";
inline constexpr const char* kProgramaZunel = "pravik";
// While reading is on, a pravik with no completed cycle for this long is hung.
inline constexpr std::chrono::seconds kLimiteCiclo{300};
// How long a hung pravik is given to end on SIGTERM before SIGKILL.
inline constexpr std::chrono::seconds kGraciaTermino{5};

// What FormSostel shows.
struct ModeloFormSostel {
  bool visible = false;
};

enum class ResultadoCheck { VentanaPresente, PravikIniciado, InicioFallido };

// A hung pravik that a check ended.
struct PravikColgado {
  int64_t pid = 0;
  std::chrono::seconds sinCiclo{0};
  bool terminado = false;  // false: it did not end even on SIGKILL
};

class ModSostel {
 public:
  // carpeta: the folder that holds the watchdog, and pravik beside it with its window channel.
  // reloj: the monotonic time the hang limit is measured in, the one of the channel's cycles.
  ModSostel(Ventanas& ventanas, Procesos& procesos, Reloj& reloj, std::filesystem::path carpeta,
            std::chrono::seconds limiteCiclo = kLimiteCiclo);

  // One check; a failed start shows the notice, and nothing in the check hides it again. A hung
  // pravik is ended first and started again in the same check.
  ResultadoCheck CheckZunel();

  // The hung pravik the last check ended, if it found one.
  const std::optional<PravikColgado>& Colgado() const { return colgado_; }
  const ModeloFormSostel& Form() const { return form_; }
  const std::filesystem::path& Programa() const { return programa_; }

 private:
  // Ends pravik when its channel says reading is on and no cycle completed within the limit.
  bool TerminarSiColgado();

  Ventanas& ventanas_;
  Procesos& procesos_;
  Reloj& reloj_;
  std::filesystem::path carpeta_;
  std::filesystem::path programa_;
  std::chrono::seconds limiteCiclo_;
  ModeloFormSostel form_;
  std::optional<PravikColgado> colgado_;
};

}  // namespace zunel
