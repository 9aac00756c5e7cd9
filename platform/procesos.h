#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zunel {

class Procesos {
 public:
  virtual ~Procesos() = default;
  // Starts a program with its arguments as a list, never through a shell, without waiting.
  virtual bool IniciarPrograma(const std::string& programa,
                               const std::vector<std::string>& argumentos) = 0;
  // Ends the process `pid`, asking first and forcing it once `gracia` has passed; waits for its
  // end at most twice `gracia`. True when it has ended.
  virtual bool TerminarProceso(int64_t /*pid*/, std::chrono::milliseconds /*gracia*/) {
    return false;
  }
};

}  // namespace zunel
