#pragma once
// The growing pauses between attempts to reach a gateway that refused or dropped the
// connection: 1, 2, 4 ... seconds, never more than 30, from the first again once it answers.

#include <algorithm>
#include <chrono>

namespace zunel {

class PausasReconexion {
 public:
  static constexpr std::chrono::seconds kPrimera{1};
  static constexpr std::chrono::seconds kMaxima{30};

  // The pause before the next attempt, each one twice the one before.
  std::chrono::seconds Siguiente() {
    const std::chrono::seconds p = proxima_;
    proxima_ = std::min(proxima_ * 2, kMaxima);
    return p;
  }
  void Reiniciar() { proxima_ = kPrimera; }

 private:
  std::chrono::seconds proxima_ = kPrimera;
};

}  // namespace zunel
