#pragma once

#include <string>
#include <vector>

namespace zunel {

class Procesos {
 public:
  virtual ~Procesos() = default;
  // Starts a program with its arguments as a list, never through a shell, without waiting.
  virtual bool IniciarPrograma(const std::string& programa,
                               const std::vector<std::string>& argumentos) = 0;
};

}  // namespace zunel
