// Modbus TCP framing over a byte stream: what goes out for an RTU request, and which replies
// reach the master's judgement.
#include <gtest/gtest.h>

#include "acquisition/linea_modbus_tcp.h"
#include "acquisition/trama_modbus.h"
#include "tests/support/linea_falsa.h"
#include "tests/support/tramas_prueba.h"

namespace zunel {
namespace {

using prueba::Bytes;
using prueba::ConCrc;
using prueba::operator+;

// The MBAP frame of a reply: transaction id, protocol, length, then unit and PDU.
Bytes Mbap(uint16_t transaccion, Bytes unidadYPdu, uint16_t protocolo = 0, int largo = -1) {
  const uint16_t n = largo < 0 ? static_cast<uint16_t>(unidadYPdu.size()) : static_cast<uint16_t>(largo);
  return Bytes{static_cast<uint8_t>(transaccion >> 8), static_cast<uint8_t>(transaccion),
               static_cast<uint8_t>(protocolo >> 8),   static_cast<uint8_t>(protocolo),
               static_cast<uint8_t>(n >> 8),           static_cast<uint8_t>(n)} +
         unidadYPdu;
}

TEST(TramaMbap, ARequestGoesOutWithItsTransactionIdAndWithoutTheCrc) {
  const auto adu = AduDeRtu(0x1234, TramaLectura(5, 256, 2));
  ASSERT_TRUE(adu);
  EXPECT_EQ(*adu, (Bytes{0x12, 0x34, 0, 0, 0, 6, 5, 3, 0x01, 0x00, 0, 2}));
  EXPECT_FALSE(AduDeRtu(1, Bytes{5, 3, 0}));
}

TEST(TramaMbap, TheFrontOfTheStreamIsCutByItsHeader) {
  using T = TramaMbap::Tipo;
  struct Caso {
    const char* nombre;
    Bytes bytes;
    T tipo;
    size_t largo;
  } casos[] = {
      {"whole", Mbap(7, {5, 3, 2, 0, 215}), T::Entera, 11},
      {"whole, more behind", Mbap(7, {5, 3, 2, 0, 215}) + Bytes{0, 8}, T::Entera, 11},
      {"header only", Bytes{0, 7, 0, 0, 0, 5}, T::Incompleta, 0},
      {"body short", Bytes{0, 7, 0, 0, 0, 5, 5, 3, 2}, T::Incompleta, 0},
      {"protocol 1", Mbap(7, {5, 3, 2, 0, 215}, 1), T::Invalida, 0},
      {"protocol seen early", Bytes{0, 7, 0, 1}, T::Invalida, 0},
      {"length 1", Mbap(7, {5}, 0, 1), T::Invalida, 0},
      {"length 300", Mbap(7, {5, 3}, 0, 300), T::Invalida, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const TramaMbap t = CortarMbap(c.bytes);
    EXPECT_EQ(t.tipo, c.tipo);
    if (c.tipo == T::Entera) {
      EXPECT_EQ(t.largo, c.largo);
      EXPECT_EQ(t.transaccion, 7);
      EXPECT_EQ(t.unidad, 5);
    }
  }
}

class ModbusTcp : public ::testing::Test {
 protected:
  ModbusTcp() {
    linea.AlTardio([this](uint8_t esclavo, std::span<const uint8_t> bytes) {
      tardios.emplace_back(esclavo, Bytes(bytes.begin(), bytes.end()));
    });
    flujo.abierta = true;
  }
  // The reply the master is handed for a request answered by `respuesta`.
  Bytes Pedir(const Bytes& rtu, const Bytes& respuesta) {
    std::vector<uint8_t> viejos;
    linea.DescartarEntrada(viejos);
    EXPECT_TRUE(viejos.empty());
    EXPECT_TRUE(linea.Escribir(rtu));
    flujo.disponible.insert(flujo.disponible.end(), respuesta.begin(), respuesta.end());
    Bytes recibido;
    linea.LeerDisponible(recibido);
    return recibido;
  }

  prueba::LineaFalsa flujo;
  LineaModbusTcp linea{flujo};
  std::vector<std::pair<uint8_t, Bytes>> tardios;
};

TEST_F(ModbusTcp, OnlyTheReplyWithTheRequestsTransactionIdReachesTheMaster) {
  const Bytes pedido = TramaLectura(5, 256, 1);
  // Its own reply comes as the RTU frame the judgement expects, CRC made here.
  EXPECT_EQ(Pedir(pedido, Mbap(1, {5, 3, 2, 0, 215})), ConCrc({5, 3, 2, 0, 215}));
  EXPECT_EQ(flujo.escritos.back(), (Bytes{0, 1, 0, 0, 0, 6, 5, 3, 1, 0, 0, 1}));
  EXPECT_TRUE(tardios.empty());

  // The reply to request 1 comes again during request 2, then request 2's own: only the
  // latter is handed on; the former is a late reply of slave 5.
  const Bytes viejo = Mbap(1, {5, 3, 2, 0, 215});
  EXPECT_EQ(Pedir(TramaLectura(5, 257, 1), viejo + Mbap(2, {5, 3, 2, 0, 2})),
            ConCrc({5, 3, 2, 0, 2}));
  ASSERT_EQ(tardios.size(), 1u);
  EXPECT_EQ(tardios[0], std::make_pair(uint8_t{5}, viejo));

  // Its exception is judged as on a serial line.
  const Bytes excepcion = Pedir(pedido, Mbap(3, {5, 0x83, 0x0B}));
  EXPECT_EQ(JuzgarRespuesta(pedido, excepcion), ResultadoTransaccion::Excepcion);
}

TEST_F(ModbusTcp, AReplyInPiecesIsHandedOnOnceWhole) {
  ASSERT_TRUE(linea.Escribir(TramaLectura(9, 256, 1)));
  const Bytes respuesta = Mbap(1, {9, 3, 2, 0, 7});
  Bytes recibido;
  for (size_t i = 0; i < respuesta.size(); ++i) {
    EXPECT_TRUE(recibido.empty()) << i;
    flujo.disponible.push_back(respuesta[i]);
    linea.LeerDisponible(recibido);
  }
  EXPECT_EQ(recibido, ConCrc({9, 3, 2, 0, 7}));
}

// A frame whose header has lost the stream, or the start of an old reply left over, never
// becomes a reply: each request starts on a clean stream.
TEST_F(ModbusTcp, AStreamThatLostItsFramesGivesNothingAndTheNextRequestStartsClean) {
  EXPECT_TRUE(Pedir(TramaLectura(5, 256, 1), Mbap(1, {5, 3, 2, 0, 215}, 3)).empty());
  ASSERT_EQ(tardios.size(), 1u);
  EXPECT_EQ(tardios[0].first, 0);  // noise: no slave's frame
  // A length one more than its bytes: the frame never completes.
  EXPECT_TRUE(Pedir(TramaLectura(5, 256, 1), Mbap(2, {5, 3, 2, 0, 215}, 0, 6)).empty());
  EXPECT_EQ(Pedir(TramaLectura(5, 256, 1), Mbap(3, {5, 3, 2, 0, 216})), ConCrc({5, 3, 2, 0, 216}));
}

TEST_F(ModbusTcp, AWrongLengthInsideTheFrameFailsTheJudgement) {
  const Bytes pedido = TramaLectura(5, 256, 1);
  struct Caso {
    const char* nombre;
    Bytes unidadYPdu;
    ResultadoTransaccion resultado;
  } casos[] = {
      {"one byte more", {5, 3, 2, 0, 215, 0}, ResultadoTransaccion::Sobrante},
      {"two registers", {5, 3, 4, 0, 215, 0, 0}, ResultadoTransaccion::CuentaIncorrecta},
      {"other unit", {6, 3, 2, 0, 215}, ResultadoTransaccion::OtroEsclavo},
      {"other function", {5, 4, 2, 0, 215}, ResultadoTransaccion::OtraFuncion},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    const Bytes r = Pedir(pedido, Mbap(linea.UltimaTransaccion() + 1, c.unidadYPdu));
    EXPECT_EQ(JuzgarRespuesta(pedido, r), c.resultado);
  }
}

}  // namespace
}  // namespace zunel
