#include "tools/simplanta/delimitador.h"

#include "acquisition/crc_modbus.h"

namespace simplanta {
namespace {

// No request is longer than a write of 123 registers; more is junk that never paused.
constexpr size_t kMaximoPendiente = 512;

bool CrcBueno(std::span<const uint8_t> trama) {
  if (trama.size() < 4) return false;
  auto crc = zunel::CrcModbus(trama.first(trama.size() - 2));
  return crc[0] == trama[trama.size() - 2] && crc[1] == trama[trama.size() - 1];
}

}  // namespace

int LongitudPedido(std::span<const uint8_t> bytes) {
  if (bytes.size() < 2) return 0;
  switch (bytes[1]) {
    case 3:
      return 8;
    case 16:  // seven header bytes, the values (their byte count is byte 7), the CRC
      return bytes.size() < 7 ? 0 : 9 + bytes[6];
    default:
      return -1;
  }
}

void Delimitador::Agregar(std::span<const uint8_t> bytes) {
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
  if (buffer_.size() > kMaximoPendiente)
    buffer_.erase(buffer_.begin(), buffer_.end() - kMaximoPendiente);
}

bool Delimitador::TramaCompletaEn(size_t desde) const {
  auto resto = std::span(buffer_).subspan(desde);
  const int n = LongitudPedido(resto);
  return n > 0 && resto.size() >= static_cast<size_t>(n) && CrcBueno(resto.first(n));
}

std::vector<uint8_t> Delimitador::Sacar(size_t n) {
  std::vector<uint8_t> trama(buffer_.begin(), buffer_.begin() + n);
  buffer_.erase(buffer_.begin(), buffer_.begin() + n);
  return trama;
}

std::optional<std::vector<uint8_t>> Delimitador::Siguiente(bool trasSilencio) {
  while (!buffer_.empty()) {
    const int n = LongitudPedido(buffer_);
    if (n > 0 && buffer_.size() >= static_cast<size_t>(n)) {
      if (CrcBueno(std::span(buffer_).first(n))) return Sacar(n);
      buffer_.erase(buffer_.begin());  // bad CRC: resynchronise one byte on
      continue;
    }
    if (trasSilencio) {
      // A function of unknown length ends at the silence: whole, with a good CRC, it is a frame.
      if (n < 0 && CrcBueno(buffer_)) return Sacar(buffer_.size());
      buffer_.erase(buffer_.begin());
      continue;
    }
    // Waiting for the rest, unless a complete frame further on shows these bytes were junk.
    for (size_t i = 1; i + 4 <= buffer_.size(); ++i) {
      if (TramaCompletaEn(i)) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + i);
        return Sacar(LongitudPedido(buffer_));
      }
    }
    return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace simplanta
