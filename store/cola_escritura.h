#pragma once
// The write-back queue: parameter values queued in zunelescrituras go into the controllers.

#include "acquisition/modbus_maestro.h"
#include "store/contexto_datos.h"

namespace zunel {

class ColaEscritura {
 public:
  ColaEscritura(ContextoDatos& c, MaestroModbus& maestro) : c_(c), maestro_(maestro) {}

  void ProcesarEscrituras();

 private:
  ContextoDatos& c_;
  MaestroModbus& maestro_;
};

}  // namespace zunel
