#pragma once
// The system's clocks, for the adapters that serve Reloj.

#include "platform/reloj.h"

namespace zunel {

Reloj::Instante AhoraSistema();
FechaHora HoraLocalSistema();

}  // namespace zunel
