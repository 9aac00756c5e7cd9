#pragma once

#include "platform/procesos.h"

namespace zunel {

class ProcesosQt final : public Procesos {
 public:
  // The started program gets this process's environment as it stands.
  bool IniciarPrograma(const std::string& programa,
                       const std::vector<std::string>& argumentos) override;
  // SIGTERM and SIGCONT (a stopped process can then act on it), SIGKILL after `gracia`.
  bool TerminarProceso(int64_t pid, std::chrono::milliseconds gracia) override;
};

}  // namespace zunel
