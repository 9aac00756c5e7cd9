#pragma once
// The window thread's queue, as pravik's event loop keeps it: other threads hand callables in,
// the test's own thread runs them when it chooses, in order.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "web/publicacion_fecha.h"

namespace zunel::prueba {

class VentanaEnCola {
 public:
  EnHiloVentana Encolar() {
    return [this](std::function<void()> f) {
      std::lock_guard bloqueo(mutex_);
      cola_.push_back(std::move(f));
      aviso_.notify_all();
    };
  }

  // Waits until `n` callables are waiting; false when they did not come within a bound that is
  // there only so that a fault fails the test instead of hanging it.
  bool EsperarPendientes(size_t n) {
    std::unique_lock bloqueo(mutex_);
    return aviso_.wait_for(bloqueo, std::chrono::seconds(60), [&] { return cola_.size() >= n; });
  }

  // Runs what is waiting, in order, on the calling thread.
  void EjecutarPendientes() {
    std::deque<std::function<void()>> listas;
    {
      std::lock_guard bloqueo(mutex_);
      listas.swap(cola_);
    }
    for (auto& f : listas) f();
  }

  size_t Pendientes() const {
    std::lock_guard bloqueo(mutex_);
    return cola_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable aviso_;
  std::deque<std::function<void()>> cola_;
};

}  // namespace zunel::prueba
