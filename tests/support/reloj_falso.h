#pragma once
// A clock whose time moves only when a test moves it: alarms run in time order as it passes
// them, so timing rules are shown deterministically, with no sleep.

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include "platform/reloj.h"

namespace zunel::prueba {

class RelojFalso : public Reloj {
 public:
  Instante Ahora() override { return ahora; }
  FechaHora HoraLocal() override { return hora; }
  IdAlarma Programar(Instante cuando, std::function<void()> accion) override {
    alarmas_.push_back({cuando, ++siguiente_, std::move(accion)});
    return siguiente_;
  }
  void Cancelar(IdAlarma id) override {
    alarmas_.erase(std::remove_if(alarmas_.begin(), alarmas_.end(),
                                  [id](const Pendiente& p) { return p.id == id; }),
                   alarmas_.end());
  }

  // Runs every alarm due within `lapso`, each at its own time, those set meanwhile included.
  void Avanzar(std::chrono::microseconds lapso) {
    CorrerHasta([] { return false; }, lapso);
  }
  // Runs alarms in order until `listo` holds; false when it still does not after `limite`.
  bool CorrerHasta(const std::function<bool()>& listo,
                   std::chrono::microseconds limite = std::chrono::minutes(10)) {
    const Instante fin = ahora + limite;
    while (!listo()) {
      auto it = std::min_element(alarmas_.begin(), alarmas_.end(),
                                 [](const Pendiente& a, const Pendiente& b) {
                                   return a.cuando != b.cuando ? a.cuando < b.cuando : a.id < b.id;
                                 });
      if (it == alarmas_.end() || it->cuando > fin) {
        ahora = std::max(ahora, fin);
        return listo();
      }
      ahora = std::max(ahora, it->cuando);
      auto accion = std::move(it->accion);
      alarmas_.erase(it);
      accion();
    }
    return true;
  }
  size_t Pendientes() const { return alarmas_.size(); }

  Instante ahora{std::chrono::hours(1)};
  FechaHora hora{2026, 12, 17, 9, 5, 3, 0};

 private:
  struct Pendiente {
    Instante cuando;
    IdAlarma id;
    std::function<void()> accion;
  };
  std::vector<Pendiente> alarmas_;
  IdAlarma siguiente_ = 0;
};

}  // namespace zunel::prueba
