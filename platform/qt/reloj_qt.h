#pragma once
// The system's clocks, with alarms on the Qt event loop of the thread that makes the clock.
// The line's silences are a few milliseconds long, finer than QTimer's whole milliseconds: on
// Linux one timerfd armed at the earliest alarm wakes the loop to the microsecond.

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <map>
#include <memory>
#include <utility>

#include "platform/reloj.h"

namespace zunel {

class RelojQt : public Reloj {
 public:
  RelojQt();
  ~RelojQt() override;
  RelojQt(const RelojQt&) = delete;
  RelojQt& operator=(const RelojQt&) = delete;

  Instante Ahora() override;
  FechaHora HoraLocal() override;
  IdAlarma Programar(Instante cuando, std::function<void()> accion) override;
  void Cancelar(IdAlarma id) override;
  // Alarms set and not yet run nor cancelled.
  size_t Pendientes() const { return alarmas_.size(); }

 private:
  // Runs the alarms that are due, in time order and, at equal times, in the order they were set.
  void Vencer();
  void Armar();

  std::map<std::pair<Instante, IdAlarma>, std::function<void()>> alarmas_;
  std::map<IdAlarma, Instante> cuando_;
  IdAlarma siguiente_ = 1;
  int descriptor_ = -1;  // the timerfd, or -1 where there is none
  std::unique_ptr<QSocketNotifier> aviso_;
  QTimer temporizador_;  // where there is no timerfd
};

}  // namespace zunel
