// The texts the reply-window settings accept.
#include "console/ventanas_modbus.h"

#include <gtest/gtest.h>

namespace zunel {
namespace {

TEST(LeerVentana, OnlyAWholeNumberOfMillisecondsInRange) {
  // Both ends, 20 and 2000, are accepted. Blanks around the number are dropped but not those
  // inside it, and leading zeros stay decimal, so "0100" is 100. Signs, decimals and units are
  // refused.
  struct Caso {
    const char* texto;
    int ms;  // 0: refused
  } casos[] = {
      {"70", 70},   {"20", 20},    {"2000", 2000}, {" 150 ", 150}, {"0100", 100}, {"19", 0},
      {"2001", 0},  {"0", 0},      {"", 0},        {"   ", 0},     {"abc", 0},    {"70ms", 0},
      {"70.5", 0},  {"70,5", 0},   {"-70", 0},     {"+70", 0},     {"7 0", 0},    {"1e2", 0},
      {"99999", 0}, {"00070", 70}, {"0x50", 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    auto ms = LeerVentana(c.texto);
    // Zero can mark a refusal because it lies below the smallest accepted value.
    EXPECT_EQ(ms.has_value(), c.ms != 0);
    if (ms) {
      EXPECT_EQ(ms->count(), c.ms);
    }
  }
}

TEST(LeerEntero, TheBoundsAreThoseAsked) {
  struct Caso {
    const char* texto;
    int minimo, maximo;
    // Here 0 is a valid result, so a refusal needs nullopt. The minimum matters as well: "99" is
    // refused from 100 up, though it would fit 0 to 1000.
    std::optional<int> leido;
  } casos[] = {
      {"0", 0, 1000, 0},
      {"1000", 0, 1000, 1000},
      {"1001", 0, 1000, std::nullopt},
      {"-1", 0, 1000, std::nullopt},
      {"99", 100, 5000, std::nullopt},
      {" 5000", 100, 5000, 5000},
      {"4294967297", 0, 1000, std::nullopt},  // wraps a 32-bit counter to 1
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(LeerEntero(c.texto, c.minimo, c.maximo), c.leido);
  }
}

}  // namespace
}  // namespace zunel
