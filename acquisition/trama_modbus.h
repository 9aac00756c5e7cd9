#pragma once
// Pure Modbus RTU frame codec of the master: requests, reply lengths and reply judgement.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "acquisition/resultado_transaccion.h"

namespace zunel {

constexpr uint8_t kFuncionLeer = 3;
constexpr uint8_t kFuncionEscribir = 16;
// An RTU frame never exceeds 256 bytes.
constexpr size_t kMaximoTrama = 256;
// An exception reply: address, function | 0x80, code, CRC.
constexpr size_t kLargoExcepcion = 5;

std::vector<uint8_t> TramaLectura(uint8_t esclavo, uint16_t registro, uint16_t cantidad);
// Only one value is placed in the request, whatever the count.
std::vector<uint8_t> TramaEscritura(uint8_t esclavo, uint16_t registro, uint16_t cantidad,
                                    int16_t valor);

// Length of the complete reply to `pedido`, given what has arrived so far: an exception
// reply is 5 bytes, a read reply 5 + 2 x count, a write reply 8.
size_t LargoRespuesta(const std::vector<uint8_t>& pedido, const std::vector<uint8_t>& recibido);

// How a reply stands against its request: SinRespuesta and the kinds of frame from Correcta on.
// Only a reply that is exactly one whole, correct frame is Correcta.
ResultadoTransaccion JuzgarRespuesta(const std::vector<uint8_t>& pedido,
                                     const std::vector<uint8_t>& respuesta);

// Reply bytes 4 and 5, high byte first; only meaningful for a Correcta reply.
uint16_t PrimerRegistro(const std::vector<uint8_t>& respuesta);
// Register `n` (from 0) of a Correcta read reply.
uint16_t RegistroDeRespuesta(const std::vector<uint8_t>& respuesta, size_t n);

}  // namespace zunel
