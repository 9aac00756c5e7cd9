#include "tools/simplanta/pasarela.h"

#include <random>

#include "acquisition/crc_modbus.h"

namespace simplanta {
namespace {

// The unit id and a PDU of at most 253 bytes.
constexpr uint16_t kLargoMaximo = 254;

uint16_t Palabra(std::span<const uint8_t> t, size_t i) {
  return static_cast<uint16_t>(t[i] << 8 | t[i + 1]);
}

void PonerPalabra(std::vector<uint8_t>& t, uint16_t v) {
  t.push_back(static_cast<uint8_t>(v >> 8));
  t.push_back(static_cast<uint8_t>(v & 0xFF));
}

}  // namespace

void LectorMbap::Agregar(std::span<const uint8_t> bytes) {
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<PedidoMbap> LectorMbap::Siguiente() {
  if (buffer_.size() < kCabeceraMbap) return std::nullopt;
  const uint16_t protocolo = Palabra(buffer_, 2), largo = Palabra(buffer_, 4);
  // The length counts the unit id and at least a function code.
  if (protocolo != 0 || largo < 2 || largo > kLargoMaximo) {
    buffer_.clear();
    return std::nullopt;
  }
  const size_t total = 6 + size_t{largo};
  if (buffer_.size() < total) return std::nullopt;
  PedidoMbap p;
  p.transaccion = Palabra(buffer_, 0);
  p.rtu.assign(buffer_.begin() + 6, buffer_.begin() + static_cast<ptrdiff_t>(total));
  const auto crc = zunel::CrcModbus(p.rtu);
  p.rtu.insert(p.rtu.end(), crc.begin(), crc.end());
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(total));
  return p;
}

std::vector<uint8_t> RespuestaMbap(uint16_t transaccion, const Respuesta& r, int largoDeMas) {
  std::span<const uint8_t> trama = r.bytes;
  std::vector<uint8_t> salida;
  if (r.falla == Falla::RuidoAntes && trama.size() >= kRuido.size()) {
    salida.assign(kRuido.begin(), kRuido.end());
    trama = trama.subspan(kRuido.size());
  }
  if (trama.size() < 3) return salida;             // no slave reply is this short
  const auto pdu = trama.first(trama.size() - 2);  // the unit id and the PDU, without the CRC
  if (r.falla == Falla::Basura) {
    // The slave's random bytes seed the rest, so every garbage reply differs.
    std::seed_seq semilla(r.bytes.begin(), r.bytes.end());
    std::minstd_rand azar(semilla);
    for (size_t i = 0; i < 6 + pdu.size(); ++i) salida.push_back(static_cast<uint8_t>(azar()));
    salida[2] |= 0x80;
    return salida;
  }
  int largo = static_cast<int>(pdu.size()) + largoDeMas;
  if (r.falla == Falla::CrcMalo) --largo;
  PonerPalabra(salida, transaccion);
  PonerPalabra(salida, 0);
  PonerPalabra(salida, static_cast<uint16_t>(largo));
  salida.insert(salida.end(), pdu.begin(), pdu.end());
  return salida;
}

}  // namespace simplanta
