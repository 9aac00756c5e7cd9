/*
 * Parses comma-separated serial settings and checks the baud rate, parity, data bits and character
 * length that come out, and that malformed or unsupported texts give no value.
 */
#include "platform/config_serie.h"

#include <gtest/gtest.h>

namespace zunel {
namespace {

TEST(LeerConfigSerie, AcceptsTheFourFields) {
  auto c = LeerConfigSerie("9600,N,8,1");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->baudios, 9600);
  EXPECT_EQ(c->paridad, Paridad::Ninguna);
  EXPECT_EQ(c->BitsPorCaracter(), 10);

  auto e = LeerConfigSerie("19200, E ,7,2");
  ASSERT_TRUE(e);
  EXPECT_EQ(e->paridad, Paridad::Par);
  EXPECT_EQ(e->bitsDatos, 7);
  // The start bit counts too: 1 + 7 data + 1 parity + 2 stop = 11, where 8 data bits without
  // parity gave 10.
  EXPECT_EQ(e->BitsPorCaracter(), 11);

  for (const char* p : {"N", "E", "O", "M", "S", "o"}) {
    SCOPED_TRACE(p);
    EXPECT_TRUE(LeerConfigSerie(std::string("4800,") + p + ",8,1"));
  }
}

TEST(LeerConfigSerie, RefusesWhatCannotBeApplied) {
  for (const char* t : {"", "9600", "9600,N,8", "9600,N,8,1,0", "abc,N,8,1", "9600,X,8,1",
                        "9600,N,9,1", "9600,N,8,3", "-9600,N,8,1", "9600,NN,8,1", "0,N,8,1"}) {
    SCOPED_TRACE(t);
    EXPECT_FALSE(LeerConfigSerie(t));
  }
}

}  // namespace
}  // namespace zunel
