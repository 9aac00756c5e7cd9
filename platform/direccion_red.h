#pragma once
// A line's setting that names an Ethernet gateway instead of a serial device:
// "tcp://HOST[:PORT]" (Modbus TCP) or "rtu+tcp://HOST[:PORT]" (RTU frames over TCP). HOST is a
// name, an IPv4 address or a bracketed IPv6 address; the port is 502 when left out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/linea_serie.h"

namespace zunel {

struct DireccionRed {
  TipoLinea tipo = TipoLinea::ModbusTcp;
  std::string host;  // without brackets
  uint16_t puerto = 502;

  std::string Texto() const;  // as the setting would write it
  bool operator==(const DireccionRed&) const = default;
};

inline constexpr uint16_t kPuertoModbusTcp = 502;

// Whether the text names a gateway at all (its scheme), well formed or not.
bool NombraGateway(std::string_view texto);
// The gateway the text names; none, with the reason in `error`, when it is malformed.
std::optional<DireccionRed> LeerDireccionRed(std::string_view texto, std::string& error);

}  // namespace zunel
