#include "acquisition/trama_modbus.h"

#include <algorithm>

#include "acquisition/crc_modbus.h"

namespace zunel {
namespace {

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
  if (recibido.size() >= 2 && (recibido[1] & 0x80)) return kLargoExcepcion;
  if (pedido.size() >= 2 && pedido[1] == kFuncionEscribir) return 8;
  // Address, function, byte count, 2 bytes a register, CRC.
  size_t cantidad = pedido.size() >= 6 ? (size_t{pedido[4]} << 8 | pedido[5]) : 1;
  return std::min(kMaximoTrama, 5 + 2 * cantidad);
}

ResultadoRespuesta JuzgarRespuesta(const std::vector<uint8_t>& pedido,
                                   const std::vector<uint8_t>& respuesta) {
  if (respuesta.empty()) return ResultadoRespuesta::SinRespuesta;
  if (pedido.size() < 2 || respuesta[0] != pedido[0]) return ResultadoRespuesta::OtroEsclavo;
  if (respuesta.size() < 2) return ResultadoRespuesta::Corta;
  if (respuesta[1] != pedido[1]) {
    return respuesta[1] == (pedido[1] | 0x80) ? ResultadoRespuesta::Excepcion
                                              : ResultadoRespuesta::OtraFuncion;
  }
  // The register sits in bytes 4 and 5.
  if (respuesta.size() < 5) return ResultadoRespuesta::Corta;
  return ResultadoRespuesta::Correcta;
}

uint16_t PrimerRegistro(const std::vector<uint8_t>& respuesta) {
  if (respuesta.size() < 5) return 0;
  return static_cast<uint16_t>(respuesta[3] << 8 | respuesta[4]);
}

}  // namespace zunel
