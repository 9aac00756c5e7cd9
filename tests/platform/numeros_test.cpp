/*
 * Checks number reading and writing that must not depend on the machine's regional settings. One
 * reader takes the number a text starts with and falls back to 0; the other accepts the text only
 * when all of it is a number. The rest covers rounding halves to even, with a range check for 16
 * bits, and writing numbers with a limit of significant digits and a chosen decimal separator.
 */
#include "platform/numeros.h"

#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/locale_planta.h"

namespace zunel {
namespace {

TEST(NumeroInicial, TakesTheLongestLeadingNumber) {
  struct Caso {
    const char* texto;
    double esperado;
  } casos[] = {
      {"12.5", 12.5},
      {"  7abc", 7},
      {"-3", -3},
      {"+4", 4},
      {".5", 0.5},
      {"3.", 3},
      {"abc", 0},
      {"", 0},
      {"COM1", 0},
      {"1.2.3", 1.2},
      {"-", 0},
      {"-.", 0},
      {"\t42,1", 42},
      {"0.25,x", 0.25},
      {"1e5", 100000},
      {"12e", 12},
      {"2E-1x", 0.2},
      {"1e999", HUGE_VAL},
      {"9600,N,8,1", 9600},
  };
  // An exponent without digits is left out rather than spoiling the number: "12e" gives 12, while
  // "2E-1x" uses its exponent and gives 0.2.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_DOUBLE_EQ(NumeroInicial(c.texto), c.esperado);
  }
  EXPECT_TRUE(EmpiezaConNumero(" 5"));
  EXPECT_FALSE(EmpiezaConNumero("Estado Analogo"));
}

// Blanks and tabs around the number are allowed, but not line ends, hexadecimal, "nan" or "inf".
// Too large an exponent still gives a number, infinity or zero, not an empty result.
TEST(NumeroCompleto, OnlyAWholeNumberIsANumber) {
  struct Caso {
    const char* texto;
    std::optional<double> esperado;
  } casos[] = {
      {"13.5", 13.5}, {" -4.6\t", -4.6},   {"+7", 7},      {"1e3", 1000},  {".5", 0.5},
      {"3.", 3.0},    {"12,5", {}},        {" 40xyz", {}}, {"", {}},       {"  ", {}},
      {"abc", {}},    {"nan", {}},         {"inf", {}},    {"12\r\n", {}}, {"1e", {}},
      {"0x10", {}},   {"1e999", HUGE_VAL},
      // Exponents at and past long's range must not overflow the magnitude's sum.
      {"25e9223372036854775807", HUGE_VAL}, {"0.001e-9223372036854775807", 0.0},
      {"1e99999999999999999999", HUGE_VAL}, {"1e-99999999999999999999", 0.0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(NumeroCompleto(c.texto), c.esperado);
  }
  // The explicit length keeps the NUL inside the view; taken as a plain C string, the text would
  // end at the 5 and be a valid number.
  EXPECT_EQ(NumeroCompleto(std::string_view("5\0", 2)), std::nullopt);
  EXPECT_EQ(NumeroCompleto("-1e-999"), -0.0);
}

// A plant PC's regional settings use a decimal comma; our formats keep the point.
TEST(Numeros, DoNotFollowTheProcessLocale) {
  prueba::LocalePlanta locale;
  // If the comma locale could not be set, the checks below would pass without proving anything.
  ASSERT_TRUE(locale.Activo());
  EXPECT_DOUBLE_EQ(NumeroInicial("0.1"), 0.1);
  EXPECT_DOUBLE_EQ(NumeroInicial("13.5"), 13.5);
  EXPECT_EQ(NumeroCompleto("-4.6"), -4.6);
  EXPECT_EQ(NumeroCompleto("13,5"), std::nullopt);
  EXPECT_EQ(TextoNumero(21.5, 15), "21.5");
  EXPECT_EQ(TextoNumero(21.5, 15, ','), "21,5");
  EXPECT_EQ(TextoNumero(1.5e20, 7), "1.5E+20");
}

TEST(RedondearPar, HalvesGoToTheEvenNeighbour) {
  EXPECT_EQ(RedondearPar(0.5), 0);
  EXPECT_EQ(RedondearPar(1.5), 2);
  EXPECT_EQ(RedondearPar(2.5), 2);
  EXPECT_EQ(RedondearPar(-2.5), -2);
  EXPECT_EQ(RedondearPar(2.6), 3);
  // The range is checked after rounding: 32767.6 becomes 32768 and does not fit, while -32768.5 is
  // a tie that goes to the even -32768 and does.
  EXPECT_EQ(RedondearInt16(32767.4), 32767);
  EXPECT_EQ(RedondearInt16(32767.6), std::nullopt);
  EXPECT_EQ(RedondearInt16(-32768.5), -32768);
  EXPECT_EQ(RedondearInt16(-32768.6), std::nullopt);
}

TEST(TextoNumero, ShortestFormWithTheGivenSeparator) {
  EXPECT_EQ(TextoNumero(0.5, 7), "0.5");
  EXPECT_EQ(TextoNumero(1.0, 7), "1");
  EXPECT_EQ(TextoNumero(-55.5, 15), "-55.5");
  EXPECT_EQ(TextoNumero(21.5, 15, ','), "21,5");
  // As a double this float is about 0.100000001; seven significant digits hide the difference.
  EXPECT_EQ(TextoNumero(static_cast<float>(0.1), 7), "0.1");
  EXPECT_EQ(TextoNumero(1234.5678, 7), "1234.568");
}

}  // namespace
}  // namespace zunel
