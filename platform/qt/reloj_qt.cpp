#include "platform/qt/reloj_qt.h"

#include <chrono>

#include "platform/reloj_sistema.h"

#ifdef __linux__
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#endif

namespace zunel {

RelojQt::RelojQt() {
#ifdef __linux__
  // steady_clock is CLOCK_MONOTONIC on Linux: the alarms' times are its own.
  descriptor_ = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
#endif
  if (descriptor_ >= 0) {
    aviso_ = std::make_unique<QSocketNotifier>(descriptor_, QSocketNotifier::Read);
    QObject::connect(aviso_.get(), &QSocketNotifier::activated, [this] {
#ifdef __linux__
      uint64_t vencidas = 0;
      while (::read(descriptor_, &vencidas, sizeof vencidas) < 0 && errno == EINTR) {
      }
#endif
      Vencer();
    });
  } else {
    temporizador_.setSingleShot(true);
    temporizador_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&temporizador_, &QTimer::timeout, [this] { Vencer(); });
  }
}

RelojQt::~RelojQt() {
  aviso_.reset();
#ifdef __linux__
  if (descriptor_ >= 0) ::close(descriptor_);
#endif
}

Reloj::Instante RelojQt::Ahora() {
  return AhoraSistema();
}

FechaHora RelojQt::HoraLocal() {
  return HoraLocalSistema();
}

Reloj::IdAlarma RelojQt::Programar(Instante cuando, std::function<void()> accion) {
  const IdAlarma id = siguiente_++;
  const bool primera = alarmas_.empty() || std::make_pair(cuando, id) < alarmas_.begin()->first;
  alarmas_.emplace(std::make_pair(cuando, id), std::move(accion));
  cuando_.emplace(id, cuando);
  if (primera) Armar();
  return id;
}

void RelojQt::Cancelar(IdAlarma id) {
  auto it = cuando_.find(id);
  if (it == cuando_.end()) return;
  alarmas_.erase({it->second, id});
  cuando_.erase(it);
  // A timer armed for it wakes the loop for nothing: Vencer arms again for the next.
}

void RelojQt::Armar() {
  using namespace std::chrono;
  if (alarmas_.empty()) return;
  const Instante primera = alarmas_.begin()->first.first;
  if (descriptor_ >= 0) {
#ifdef __linux__
    const auto ns = duration_cast<nanoseconds>(primera.time_since_epoch()).count();
    itimerspec t{};
    // Zero would disarm it: a time already past is set as the first nanosecond.
    t.it_value.tv_sec = static_cast<time_t>(ns / 1'000'000'000);
    t.it_value.tv_nsec = static_cast<long>(ns % 1'000'000'000);
    if (t.it_value.tv_sec == 0 && t.it_value.tv_nsec == 0) t.it_value.tv_nsec = 1;
    timerfd_settime(descriptor_, TFD_TIMER_ABSTIME, &t, nullptr);
#endif
    return;
  }
  // Rounded up: an alarm never runs before its time.
  const auto resta = ceil<milliseconds>(primera - Ahora()).count();
  temporizador_.start(static_cast<int>(std::clamp<long long>(resta, 0, 24LL * 3600 * 1000)));
}

void RelojQt::Vencer() {
  // Only those due now: one set meanwhile for now runs at the loop's next turn, after the
  // events that came in between.
  const Instante ahora = Ahora();
  const IdAlarma limite = siguiente_;
  while (!alarmas_.empty()) {
    auto it = alarmas_.begin();
    if (it->first.first > ahora || it->first.second >= limite) break;
    auto accion = std::move(it->second);
    cuando_.erase(it->first.second);
    alarmas_.erase(it);
    accion();
  }
  Armar();
}

}  // namespace zunel
