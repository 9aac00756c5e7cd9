/*
 * Runs a table of line settings through the gateway address parser, checking the kind of line,
 * host and port of the good ones and the error text of the bad ones. Each address accepted is also
 * written out and parsed again. A second, looser check only tells whether a setting names a
 * gateway at all.
 */
#include "platform/direccion_red.h"

#include <gtest/gtest.h>

namespace zunel {
namespace {

TEST(DireccionRed, ReadsTheGatewaysOfALineSetting) {
  struct Caso {
    const char* texto;
    bool valida;
    TipoLinea tipo;
    const char* host;
    uint16_t puerto;
  } casos[] = {
      {"tcp://192.168.1.20", true, TipoLinea::ModbusTcp, "192.168.1.20", 502},
      {" tcp://192.168.1.20:5020 ", true, TipoLinea::ModbusTcp, "192.168.1.20", 5020},
      {"rtu+tcp://moxa-camaras:4001", true, TipoLinea::RtuTcp, "moxa-camaras", 4001},
      {"RTU+TCP://gw.planta.local:4001/", true, TipoLinea::RtuTcp, "gw.planta.local", 4001},
      {"tcp://[fe80::1]:502", true, TipoLinea::ModbusTcp, "fe80::1", 502},
      {"tcp://[::1]", true, TipoLinea::ModbusTcp, "::1", 502},
      {"tcp://", false, {}, "", 0},
      {"tcp://:502", false, {}, "", 0},
      {"tcp://gw:", false, {}, "", 0},
      {"tcp://gw:0", false, {}, "", 0},
      {"tcp://gw:65536", false, {}, "", 0},
      {"tcp://gw:50a", false, {}, "", 0},
      {"tcp://gw:502:3", false, {}, "", 0},
      {"tcp://[::1", false, {}, "", 0},
      {"tcp://[::1]x", false, {}, "", 0},
      {"tcp://g w:502", false, {}, "", 0},
      {"tcp://gw;rm -rf /:502", false, {}, "", 0},
      {"udp://gw:502", false, {}, "", 0},
      {"/dev/ttyUSB0", false, {}, "", 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    std::string error;
    const auto d = LeerDireccionRed(c.texto, error);
    ASSERT_EQ(d.has_value(), c.valida) << error;
    if (!d) {
      EXPECT_FALSE(error.empty());
      continue;
    }
    EXPECT_EQ(d->tipo, c.tipo);
    EXPECT_EQ(d->host, c.host);
    EXPECT_EQ(d->puerto, c.puerto);
    // What it writes reads back the same.
    std::string otro;
    EXPECT_EQ(LeerDireccionRed(d->Texto(), otro), d);
  }
  EXPECT_TRUE(NombraGateway(" tcp://gw"));
  EXPECT_TRUE(NombraGateway("rtu+tcp://"));
  EXPECT_FALSE(NombraGateway("1"));
  EXPECT_FALSE(NombraGateway("/dev/ttyS0"));
}

}  // namespace
}  // namespace zunel
