/*
 * Builds the master's read and write requests and judges what comes back, working on byte vectors
 * alone, with no line, clock or kept state. Both builders fill in the fields and leave the CRC for
 * last. JuzgarRespuesta holds a reply against the request that caused it and takes the expected
 * size from LargoRespuesta, which also works on a partly received reply. The register readers
 * check only bounds, so a reply has to be judged before its values are used.
 */
#include "acquisition/trama_modbus.h"

#include <algorithm>
#include <span>

#include "acquisition/crc_modbus.h"

namespace zunel {
namespace {

// The CRC covers whatever the frame already holds, so nothing may be appended after this call.
void AgregarCrc(std::vector<uint8_t>& trama) {
  auto crc = CrcModbus(trama);
  trama.insert(trama.end(), crc.begin(), crc.end());
}

}  // namespace

std::vector<uint8_t> TramaLectura(uint8_t esclavo, uint16_t registro, uint16_t cantidad) {
  std::vector<uint8_t> t{esclavo,
                         kFuncionLeer,
                         uint8_t(registro >> 8),
                         uint8_t(registro & 0xFF),
                         uint8_t(cantidad >> 8),
                         uint8_t(cantidad & 0xFF)};
  AgregarCrc(t);
  return t;
}

std::vector<uint8_t> TramaEscritura(uint8_t esclavo, uint16_t registro, uint16_t cantidad,
                                    int16_t valor) {
  // Going through unsigned keeps the two's complement bits for the split into bytes: -2 becomes
  // 0xFFFE, sent as FF FE.
  uint16_t bits = static_cast<uint16_t>(valor);
  std::vector<uint8_t> t{esclavo,
                         kFuncionEscribir,
                         uint8_t(registro >> 8),
                         uint8_t(registro & 0xFF),
                         uint8_t(cantidad >> 8),
                         uint8_t(cantidad & 0xFF),
                         uint8_t((cantidad % 256) * 2),
                         uint8_t(bits >> 8),
                         uint8_t(bits & 0xFF)};
  AgregarCrc(t);
  return t;
}

size_t LargoRespuesta(const std::vector<uint8_t>& pedido, const std::vector<uint8_t>& recibido) {
  // Tested before the function, so that a refused write is complete at 5 bytes instead of being
  // awaited up to 8.
  if (recibido.size() >= 2 && (recibido[1] & 0x80)) return kLargoExcepcion;
  if (pedido.size() >= 2 && pedido[1] == kFuncionEscribir) return 8;
  // Address, function, byte count, 2 bytes a register, CRC.
  size_t cantidad = pedido.size() >= 6 ? (size_t{pedido[4]} << 8 | pedido[5]) : 1;
  // A count of 2 gives 9 bytes; a count of 126 would give 257 and is held to 256.
  return std::min(kMaximoTrama, 5 + 2 * cantidad);
}

ResultadoTransaccion JuzgarRespuesta(const std::vector<uint8_t>& pedido,
                                     const std::vector<uint8_t>& respuesta) {
  if (respuesta.empty()) return ResultadoTransaccion::SinRespuesta;
  // The size test also guards the reads of request bytes 1, 4 and 5 below.
  if (pedido.size() < 6 || respuesta[0] != pedido[0]) return ResultadoTransaccion::OtroEsclavo;
  if (respuesta.size() < 2) return ResultadoTransaccion::Corta;
  const bool excepcion = respuesta[1] == (pedido[1] | 0x80);
  if (respuesta[1] != pedido[1] && !excepcion) return ResultadoTransaccion::OtraFuncion;
  const bool lectura = pedido[1] == kFuncionLeer;
  const size_t cantidad = size_t{pedido[4]} << 8 | pedido[5];
  // A read's byte count says where its CRC lies, so a wrong count is judged before the CRC.
  // A read of no register carries no value.
  if (!excepcion && lectura && respuesta.size() >= 3 &&
      (cantidad == 0 || respuesta[2] != 2 * cantidad))
    return ResultadoTransaccion::CuentaIncorrecta;
  const size_t largo = LargoRespuesta(pedido, respuesta);
  if (respuesta.size() < largo) return ResultadoTransaccion::Corta;
  if (respuesta.size() > largo) return ResultadoTransaccion::Sobrante;
  const auto crc = CrcModbus(std::span(respuesta).first(largo - 2));
  if (crc[0] != respuesta[largo - 2] || crc[1] != respuesta[largo - 1])
    return ResultadoTransaccion::CrcIncorrecto;
  // Reported only after the CRC has matched, so a damaged frame is not taken for a device fault.
  if (excepcion) return ResultadoTransaccion::Excepcion;
  // A write reply echoes register and count: bytes 3 to 6 of the request.
  if (!lectura && !std::equal(pedido.begin() + 2, pedido.begin() + 6, respuesta.begin() + 2))
    return ResultadoTransaccion::EcoIncorrecto;
  return ResultadoTransaccion::Correcta;
}

uint16_t PrimerRegistro(const std::vector<uint8_t>& respuesta) {
  return RegistroDeRespuesta(respuesta, 0);
}

uint16_t RegistroDeRespuesta(const std::vector<uint8_t>& respuesta, size_t n) {
  // Register 1 sits in bytes 5 and 6. Keep n below the requested count, because the size test also
  // admits the CRC bytes.
  const size_t alto = 3 + 2 * n;
  if (respuesta.size() < alto + 2) return 0;
  return static_cast<uint16_t>(respuesta[alto] << 8 | respuesta[alto + 1]);
}

}  // namespace zunel
