#pragma once
// Where a configured module address is polled: the line and the slave address on it.

#include <cstdint>
#include <optional>

namespace zunel {

constexpr int kLineas = 8;
// Each line carries slave addresses 1 to 250; line n's modules are configured as 250 n + slave.
constexpr int32_t kEsclavosPorLinea = 250;
constexpr int32_t kMaximaDireccionModulo = kLineas * kEsclavosPorLinea;

// A line number from outside, held to the lines there are.
constexpr int IndiceLinea(int linea) {
  return linea < 0 ? 0 : (linea >= kLineas ? kLineas - 1 : linea);
}

struct DestinoModulo {
  int linea = 0;
  uint8_t esclavo = 0;
};

// None for an address no line can carry: 0 would be a broadcast, and above 2000 there is no line.
constexpr std::optional<DestinoModulo> DestinoDe(int32_t direccion) {
  if (direccion < 1 || direccion > kMaximaDireccionModulo) return std::nullopt;
  const int linea = (direccion - 1) / kEsclavosPorLinea;
  return DestinoModulo{linea, static_cast<uint8_t>(direccion - linea * kEsclavosPorLinea)};
}

// The slave address the messages name: the configured one reduced to its line.
constexpr int32_t EsclavoDe(int32_t direccion) {
  const auto d = DestinoDe(direccion);
  return d ? d->esclavo : direccion;
}

// The line of the address, for those that must pick one even when none can carry it (the
// first point's reopen): above 250, line 1.
constexpr int LineaNominal(int32_t direccion) {
  const auto d = DestinoDe(direccion);
  return d ? d->linea : (direccion > kEsclavosPorLinea ? 1 : 0);
}

}  // namespace zunel
