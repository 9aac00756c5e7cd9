#pragma once
// The engine's cycles run to their end on the Qt event loop, and a probe of how long the loop
// ever went without running a timer: the window's responsiveness while the lines work.

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <functional>

#include "acquisition/motor_adquisicion.h"

namespace zunel::bench {

inline void CorrerHasta(const std::function<bool()>& listo) {
  QTimer latido;  // wakes the loop now and then, whatever the lines do
  latido.start(5);
  while (!listo()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

inline void CorrerCiclo(MotorAdquisicion& motor) {
  motor.ciclo.CicloLectura();
  CorrerHasta([&] { return !motor.estado.CicloEnCurso; });
}

class SondaEventos {
 public:
  SondaEventos() {
    temporizador_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&temporizador_, &QTimer::timeout, [this] {
      const auto ahora = std::chrono::steady_clock::now();
      maximoMs_ =
          std::max(maximoMs_, std::chrono::duration<double, std::milli>(ahora - ultimo_).count());
      ultimo_ = ahora;
    });
  }
  // Only while the engine runs: the peer master and simplanta's start block the thread by
  // design.
  void Activar(bool activa) {
    if (!activa) {
      temporizador_.stop();
      return;
    }
    ultimo_ = std::chrono::steady_clock::now();
    temporizador_.start(1);
  }
  // The longest stretch between two runs of a 1 ms timer, less its interval.
  double MaximoMs() const { return std::max(0.0, maximoMs_ - 1.0); }

 private:
  QTimer temporizador_;
  std::chrono::steady_clock::time_point ultimo_;
  double maximoMs_ = 0;
};

}  // namespace zunel::bench
