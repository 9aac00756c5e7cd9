#pragma once

#include "platform/procesos.h"

namespace zunel {

class ProcesosQt final : public Procesos {
 public:
  bool IniciarPrograma(const std::string& programa,
                       const std::vector<std::string>& argumentos) override;
};

}  // namespace zunel
