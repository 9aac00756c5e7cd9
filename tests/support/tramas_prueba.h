#pragma once
// Frames written out in tests: with their CRC appended, and joined as they arrive on a line.

#include <cstdint>
#include <vector>

#include "acquisition/crc_modbus.h"

namespace zunel::prueba {

using Bytes = std::vector<uint8_t>;

inline Bytes ConCrc(Bytes trama) {
  auto crc = CrcModbus(trama);
  trama.insert(trama.end(), crc.begin(), crc.end());
  return trama;
}

inline Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

}  // namespace zunel::prueba
