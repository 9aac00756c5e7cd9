#pragma once
// The watchdog's check: pravik's main window exists, or pravik is started again from the
// watchdog's own folder.

#include <filesystem>

#include "platform/procesos.h"
#include "platform/ventanas/ventanas.h"

namespace zunel {

// The lookup compares whole captions without regard to case, so pravik's "Zunel VEX" matches.
inline constexpr const char* kTituloZunel = "Zunel Vex";
inline constexpr const char* kProgramaZunel = "pravik";

// What FormSostel shows.
struct ModeloFormSostel {
  bool visible = false;
};

enum class ResultadoCheck { VentanaPresente, PravikIniciado, InicioFallido };

class ModSostel {
 public:
  // carpeta: the folder that holds the watchdog, and pravik beside it.
  ModSostel(Ventanas& ventanas, Procesos& procesos, std::filesystem::path carpeta);

  // One check; a failed start shows the notice, and nothing in the check hides it again.
  ResultadoCheck CheckZunel();

  const ModeloFormSostel& Form() const { return form_; }
  const std::filesystem::path& Programa() const { return programa_; }

 private:
  Ventanas& ventanas_;
  Procesos& procesos_;
  std::filesystem::path programa_;
  ModeloFormSostel form_;
};

}  // namespace zunel
