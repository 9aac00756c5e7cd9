#pragma once
// What a Modbus TCP gateway does to frames: MBAP requests become RTU ones, RTU replies go back
// under the request's MBAP header.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "tools/simplanta/planta.h"

namespace simplanta {

inline constexpr size_t kCabeceraMbap = 7;  // transaction, protocol, length, unit id

struct PedidoMbap {
  uint16_t transaccion = 0;
  std::vector<uint8_t> rtu;  // unit id, PDU and its CRC: the frame put on the line
};

// Cuts a TCP stream into MBAP requests. A header with a protocol other than 0 or a length no
// request can have drops every byte buffered: reading starts again with the next ones.
class LectorMbap {
 public:
  void Agregar(std::span<const uint8_t> bytes);
  std::optional<PedidoMbap> Siguiente();
  void Vaciar() { buffer_.clear(); }

 private:
  std::vector<uint8_t> buffer_;
};

// The gateway's frame for the slave's reply `r` to request `transaccion`, the slave's fault
// carried over: noise stays in front, a bad CRC becomes a length field one short, garbage
// stays garbage (with a protocol field never 0). `largoDeMas` is added to the length field.
std::vector<uint8_t> RespuestaMbap(uint16_t transaccion, const Respuesta& r, int largoDeMas = 0);

}  // namespace simplanta
