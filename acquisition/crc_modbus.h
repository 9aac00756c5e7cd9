#pragma once
// CRC-16/MODBUS and the 16-bit conversions of the register values.

#include <array>
#include <cstdint>
#include <span>

namespace zunel {

// The two CRC bytes of `trama`, low byte first as they go on the wire.
std::array<uint8_t, 2> CrcModbus(std::span<const uint8_t> trama);

// 0..65535 to the signed value with the same bits.
int16_t ASigno16(uint16_t n);
// A signed value to its unsigned 16-bit pattern.
uint16_t ASinSigno16(int16_t n);

}  // namespace zunel
