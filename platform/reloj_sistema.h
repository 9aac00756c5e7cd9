#pragma once

#include "platform/reloj.h"

namespace zunel {

class RelojSistema final : public Reloj {
 public:
  Instante Ahora() override;
  FechaHora HoraLocal() override;
  void Dormir(std::chrono::microseconds duracion) override;
};

}  // namespace zunel
