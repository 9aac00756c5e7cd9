#pragma once
// The timing of a serial line, the same whether the master reaches it on a pty or through TCP.

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace simplanta {

// A character is 10 bits, so a tenth of one lasts 1/baud seconds.
inline std::chrono::nanoseconds Decimas(int64_t decimasDeCaracter, int baudios) {
  return std::chrono::nanoseconds(decimasDeCaracter * 1'000'000'000LL / baudios);
}

// Bytes that never make a frame are dropped after this much quiet.
inline std::chrono::milliseconds Silencio(int baudios) {
  return std::max<std::chrono::milliseconds>(
      std::chrono::milliseconds(5),
      std::chrono::ceil<std::chrono::milliseconds>(Decimas(35, baudios)));
}

}  // namespace simplanta
