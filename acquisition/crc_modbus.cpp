/*
 * Computes the Modbus CRC bit by bit, without a table, and converts register values between signed
 * and unsigned.
 */
#include "acquisition/crc_modbus.h"

namespace zunel {

std::array<uint8_t, 2> CrcModbus(std::span<const uint8_t> trama) {
  uint16_t crc = 0xFFFF;
  for (uint8_t byte : trama) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) {
      bool bajo = crc & 1;
      crc >>= 1;
      // The polynomial 0x8005 with its bits reversed, because the register shifts right.
      if (bajo) crc ^= 0xA001;
    }
  }
  return {static_cast<uint8_t>(crc & 0xFF), static_cast<uint8_t>(crc >> 8)};
}

int16_t ASigno16(uint16_t n) {
  // 65535 gives -1.
  return static_cast<int16_t>(n > 32767 ? int32_t{n} - 65536 : n);
}

uint16_t ASinSigno16(int16_t n) {
  return static_cast<uint16_t>(n < 0 ? int32_t{n} + 65536 : n);
}

}  // namespace zunel
