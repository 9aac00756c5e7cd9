#include "acquisition/linea_modbus_tcp.h"

#include "acquisition/crc_modbus.h"

namespace zunel {
namespace {

// Unit id and the longest PDU (function, byte count, 125 registers... 253 bytes).
constexpr size_t kMaximoLargoMbap = 254;

uint16_t Palabra(std::span<const uint8_t> b, size_t i) {
  return static_cast<uint16_t>(b[i] << 8 | b[i + 1]);
}

}  // namespace

std::optional<std::vector<uint8_t>> AduDeRtu(uint16_t transaccion, std::span<const uint8_t> rtu) {
  // Address, function and CRC at least; the CRC stays behind.
  if (rtu.size() < 4 || rtu.size() - 2 > kMaximoLargoMbap) return std::nullopt;
  const size_t largo = rtu.size() - 2;
  std::vector<uint8_t> adu = {static_cast<uint8_t>(transaccion >> 8),
                              static_cast<uint8_t>(transaccion & 0xFF),
                              0,
                              0,
                              static_cast<uint8_t>(largo >> 8),
                              static_cast<uint8_t>(largo & 0xFF)};
  adu.insert(adu.end(), rtu.begin(), rtu.end() - 2);
  return adu;
}

TramaMbap CortarMbap(std::span<const uint8_t> bytes) {
  TramaMbap t;
  if (bytes.size() < kCabeceraMbap) {
    // A protocol id already wrong need not wait for the rest.
    if (bytes.size() >= 4 && Palabra(bytes, 2) != 0) t.tipo = TramaMbap::Tipo::Invalida;
    return t;
  }
  const uint16_t largo = Palabra(bytes, 4);
  if (Palabra(bytes, 2) != 0 || largo < 2 || largo > kMaximoLargoMbap) {
    t.tipo = TramaMbap::Tipo::Invalida;
    return t;
  }
  t.transaccion = Palabra(bytes, 0);
  t.unidad = bytes[6];
  t.largo = 6 + size_t{largo};
  t.tipo = bytes.size() >= t.largo ? TramaMbap::Tipo::Entera : TramaMbap::Tipo::Incompleta;
  return t;
}

LineaModbusTcp::LineaModbusTcp(LineaSerie& flujo) : flujo_(flujo) {}

LineaModbusTcp::~LineaModbusTcp() = default;

bool LineaModbusTcp::Abrir(const std::string& ruta, const std::string& config) {
  entrada_.clear();
  hayPedido_ = false;
  return flujo_.Abrir(ruta, config);
}

void LineaModbusTcp::Cerrar() {
  entrada_.clear();
  hayPedido_ = false;
  flujo_.Cerrar();
}

void LineaModbusTcp::Tardio(uint8_t unidad, std::span<const uint8_t> bytes) {
  if (alTardio_ && !bytes.empty()) alTardio_(unidad, bytes);
}

void LineaModbusTcp::Cortar(std::vector<uint8_t>& destino) {
  flujo_.LeerDisponible(entrada_);
  size_t inicio = 0;
  while (inicio < entrada_.size()) {
    const auto resto = std::span<const uint8_t>(entrada_).subspan(inicio);
    const TramaMbap t = CortarMbap(resto);
    if (t.tipo == TramaMbap::Tipo::Incompleta) break;
    if (t.tipo == TramaMbap::Tipo::Invalida) {
      // The frames are lost in this stream: nothing here is any request's reply.
      Tardio(0, resto);
      inicio = entrada_.size();
      break;
    }
    const auto trama = resto.first(t.largo);
    if (hayPedido_ && t.transaccion == transaccion_) {
      // Unit id and PDU, then the CRC the RTU judgement checks.
      const auto rtu = trama.subspan(kCabeceraMbap - 1);
      const auto crc = CrcModbus(rtu);
      destino.insert(destino.end(), rtu.begin(), rtu.end());
      destino.insert(destino.end(), crc.begin(), crc.end());
    } else {
      Tardio(t.unidad, trama);
    }
    inicio += t.largo;
  }
  entrada_.erase(entrada_.begin(), entrada_.begin() + static_cast<ptrdiff_t>(inicio));
}

void LineaModbusTcp::LeerDisponible(std::vector<uint8_t>& destino) {
  Cortar(destino);
}

size_t LineaModbusTcp::DescartarEntrada(std::vector<uint8_t>& descartados) {
  // Whatever is here answers an earlier request: whole frames are reported late, and the start
  // of one is dropped, so that each request meets a stream that starts with a frame.
  (void)descartados;
  hayPedido_ = false;
  flujo_.LeerDisponible(entrada_);
  const size_t n = entrada_.size();
  std::vector<uint8_t> ninguno;
  Cortar(ninguno);
  Tardio(0, entrada_);
  entrada_.clear();
  return n;
}

bool LineaModbusTcp::Escribir(std::span<const uint8_t> bytes) {
  const auto adu = AduDeRtu(static_cast<uint16_t>(transaccion_ + 1), bytes);
  if (!adu) return false;
  ++transaccion_;
  hayPedido_ = true;
  return flujo_.Escribir(*adu);
}

}  // namespace zunel
