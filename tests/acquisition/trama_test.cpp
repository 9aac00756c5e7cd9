/*
 * Checks the Modbus frame functions on plain byte vectors, with no line or clock involved.
 * Requests are built with their CRC, the expected length of a reply is worked out from the request
 * and the bytes received so far, and a reply is then judged against its request. Register values
 * travel as unsigned 16-bit words, and separate conversions turn them into signed numbers and back
 * without changing a bit.
 */
#include <gtest/gtest.h>

#include <vector>

#include "acquisition/crc_modbus.h"
#include "acquisition/trama_modbus.h"
#include "tests/support/tramas_prueba.h"

namespace zunel {
namespace {

using prueba::Bytes;
using prueba::ConCrc;
using prueba::operator+;

// The low byte of the CRC comes first in the result, as it does on the wire. Swapping the two
// would still look plausible in code but fail every row here.
TEST(CrcModbus, MatchesPublishedVectors) {
  struct Caso {
    const char* nombre;
    Bytes trama;
    uint8_t bajo, alto;
  } casos[] = {
      {"read 3 registers from 0x11", {0x11, 0x03, 0x00, 0x6B, 0x00, 0x03}, 0x76, 0x87},
      {"read reply from 0x11", {0x11, 0x03, 0x06, 0xAE, 0x41, 0x56, 0x52, 0x43, 0x40}, 0x49, 0xAD},
      {"exception reply", {0x11, 0x83, 0x02}, 0xC1, 0x34},
      {"read 256 from slave 1", {0x01, 0x03, 0x01, 0x00, 0x00, 0x01}, 0x85, 0xF6},
      {"write -1 to 876 of slave 7",
       {0x07, 0x10, 0x03, 0x6C, 0x00, 0x01, 0x02, 0xFF, 0xFF},
       0xB6,
       0x2C},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto crc = CrcModbus(c.trama);
    EXPECT_EQ(crc[0], c.bajo);
    EXPECT_EQ(crc[1], c.alto);
  }
}

// Register numbers go high byte first: 256 is 01 00 and 876 is 03 6C. The write also carries its
// register count, 00 01, and its byte count, 02, before the value, and -1 goes out as FF FF.
TEST(TramaModbus, BuildsTheRequests) {
  EXPECT_EQ(TramaLectura(1, 256, 1), (Bytes{0x01, 0x03, 0x01, 0x00, 0x00, 0x01, 0x85, 0xF6}));
  EXPECT_EQ(TramaEscritura(7, 876, 1, -1),
            (Bytes{0x07, 0x10, 0x03, 0x6C, 0x00, 0x01, 0x02, 0xFF, 0xFF, 0xB6, 0x2C}));
}

TEST(Conversion16, KeepsTheBits) {
  EXPECT_EQ(ASigno16(0xFFFF), -1);
  EXPECT_EQ(ASigno16(0x8000), -32768);
  EXPECT_EQ(ASigno16(32767), 32767);
  EXPECT_EQ(ASinSigno16(-1), 0xFFFF);
  EXPECT_EQ(ASinSigno16(-32768), 0x8000);
  EXPECT_EQ(ASinSigno16(5), 5);
}

// A read reply has three bytes in front, two per register and two of CRC: 7 for one register, 11
// for three. A function byte with its top bit set, such as 0x83, shortens that to the 5 of an
// exception. A count of 60000 is held at kMaximoTrama, and a write echo has 8 bytes however many
// registers it covers.
TEST(TramaModbus, ReplyLengths) {
  Bytes leer = TramaLectura(1, 256, 1);
  EXPECT_EQ(LargoRespuesta(leer, {}), 7u);
  EXPECT_EQ(LargoRespuesta(leer, {0x01, 0x83}), 5u);
  EXPECT_EQ(LargoRespuesta(TramaLectura(1, 256, 3), {}), 11u);
  EXPECT_EQ(LargoRespuesta(TramaLectura(1, 256, 60000), {}), kMaximoTrama);
  EXPECT_EQ(LargoRespuesta(TramaEscritura(1, 876, 1, 5), {0x01}), 8u);
}

// Flips one bit of the last CRC byte, so the frame keeps its length and content and can fail on
// nothing but the CRC.
Bytes CrcDanado(Bytes trama) {
  trama = ConCrc(std::move(trama));
  trama.back() ^= 0x01;
  return trama;
}

// The rows also fix which verdict wins when several would fit. A wrong byte count is reported as
// such although the frame is also too long (9 bytes for 7) or too short (5 for 7). One byte of
// noise in front shifts the address and reads as another slave, and bytes after a correct frame
// spoil it.
TEST(TramaModbus, OnlyAWholeCorrectFrameIsAReply) {
  const Bytes leer = TramaLectura(5, 256, 1), leerDos = TramaLectura(5, 256, 2);
  const Bytes escribir = TramaEscritura(7, 876, 1, -1);
  struct Caso {
    const char* nombre;
    // A reference to one of the three requests above, which outlive the table.
    const Bytes& pedido;
    Bytes respuesta;
    ResultadoTransaccion esperado;
  } casos[] = {
      {"read", leer, ConCrc({5, 3, 2, 0x00, 0xD7}), ResultadoTransaccion::Correcta},
      {"read of two", leerDos, ConCrc({5, 3, 4, 0, 1, 0, 2}), ResultadoTransaccion::Correcta},
      {"read, wrong CRC", leer, CrcDanado({5, 3, 2, 0x00, 0xD7}),
       ResultadoTransaccion::CrcIncorrecto},
      {"read, no CRC", leer, {5, 3, 2, 0x00, 0xD7}, ResultadoTransaccion::Corta},
      {"read, zero CRC", leer, {5, 3, 2, 0x00, 0xD7, 0, 0}, ResultadoTransaccion::CrcIncorrecto},
      {"read, byte count of two registers", leer, ConCrc({5, 3, 4, 0, 1, 0, 2}),
       ResultadoTransaccion::CuentaIncorrecta},
      {"read of two, byte count of one", leerDos, ConCrc({5, 3, 2, 0, 1}),
       ResultadoTransaccion::CuentaIncorrecta},
      {"read, byte count 0", leer, ConCrc({5, 3, 0}), ResultadoTransaccion::CuentaIncorrecta},
      {"read, a byte after the frame", leer, ConCrc({5, 3, 2, 0x00, 0xD7}) + Bytes{0},
       ResultadoTransaccion::Sobrante},
      {"read, two frames", leer, ConCrc({5, 3, 2, 0, 1}) + ConCrc({5, 3, 2, 0, 2}),
       ResultadoTransaccion::Sobrante},
      {"read, noise in front", leer, Bytes{0xFF} + ConCrc({5, 3, 2, 0x00, 0xD7}),
       ResultadoTransaccion::OtroEsclavo},
      {"write echo", escribir, ConCrc({7, 16, 3, 0x6C, 0, 1}), ResultadoTransaccion::Correcta},
      {"write echo, wrong CRC", escribir, CrcDanado({7, 16, 3, 0x6C, 0, 1}),
       ResultadoTransaccion::CrcIncorrecto},
      {"write echo of another register", escribir, ConCrc({7, 16, 3, 1, 0, 1}),
       ResultadoTransaccion::EcoIncorrecto},
      {"write echo of another count", escribir, ConCrc({7, 16, 3, 0x6C, 0, 2}),
       ResultadoTransaccion::EcoIncorrecto},
      {"exception", leer, ConCrc({5, 0x83, 2}), ResultadoTransaccion::Excepcion},
      {"exception, wrong CRC", leer, CrcDanado({5, 0x83, 2}), ResultadoTransaccion::CrcIncorrecto},
      {"exception to a write", escribir, ConCrc({7, 0x90, 2}), ResultadoTransaccion::Excepcion},
      {"exception to a write, wrong CRC", escribir, CrcDanado({7, 0x90, 2}),
       ResultadoTransaccion::CrcIncorrecto},
      {"empty", leer, {}, ResultadoTransaccion::SinRespuesta},
      {"other slave", leer, ConCrc({6, 3, 2, 0, 1}), ResultadoTransaccion::OtroEsclavo},
      {"other function", leer, ConCrc({5, 4, 2, 0, 1}), ResultadoTransaccion::OtraFuncion},
      {"address only", leer, {5}, ResultadoTransaccion::Corta},
      {"four bytes", leer, {5, 3, 2, 0}, ResultadoTransaccion::Corta},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(JuzgarRespuesta(c.pedido, c.respuesta), c.esperado);
  }
  // The value comes back unsigned, 65535 and not -1, and is taken from a frame without CRC:
  // judging the reply is a separate step that has to come first.
  EXPECT_EQ(PrimerRegistro({5, 3, 2, 0xFF, 0xFF}), 0xFFFF);
}

}  // namespace
}  // namespace zunel
