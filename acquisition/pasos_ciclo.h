#pragma once
// What the timer tick and the cycle hand over to the data store and the web publication.

#include "platform/reloj.h"

namespace zunel {

class PasosCiclo {
 public:
  virtual ~PasosCiclo() = default;
  // The reading persistence, once per cycle after the last point.
  virtual void GuardarLecturas() {}
  // The write-back queue.
  virtual void ColaEscritura() {}
  // The database size maintenance, on the first tick of each month.
  virtual void MantenimientoBase() {}
  // The time-stamp post of the tick.
  virtual void PublicarFecha(const FechaHora&) {}
  // A cycle has run to its end: the watchdog hears that acquisition moves.
  virtual void CicloCompleto() {}
};

}  // namespace zunel
