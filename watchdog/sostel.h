#pragma once
// The watchdog program: previous-instance test, Timer1 running CheckZunel, and the notice window.

#include <QLockFile>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>

#include "platform/qt/reloj_qt.h"
#include "watchdog/form_sostel.h"
#include "watchdog/mod_sostel.h"

namespace zunel {

inline constexpr std::chrono::milliseconds kIntervaloTimer1{10000};

class Sostel {
 public:
  // carpeta: the watchdog's own folder. Tests shorten `intervalo`; the program keeps the default.
  // limiteCiclo: how long pravik's cycle may stand still while reading is on.
  Sostel(Ventanas& ventanas, Procesos& procesos, const std::filesystem::path& carpeta,
         std::chrono::milliseconds intervalo = kIntervaloTimer1,
         std::chrono::seconds limiteCiclo = kLimiteCiclo);

  // Window load: false when another watchdog of this folder is running, and this one must end.
  // Otherwise Timer1 starts; its first tick comes one interval later.
  bool Iniciar();

  // After every check, with the notice's model: where else the notice is shown.
  std::function<void(const ModeloFormSostel&)> alMostrar;

  const QTimer& Timer1() const { return timer1_; }
  FormSostel& Form() { return form_; }
  const ModSostel& Modulo() const { return modulo_; }

 private:
  void Tick();

  RelojQt reloj_;
  ModSostel modulo_;
  FormSostel form_;
  QLockFile instancia_;
  QTimer timer1_;
  bool fallando_ = false;
};

}  // namespace zunel
