/*
 * Checks the conversion between type codes and their grid texts in both directions, and the
 * tab-separated text of a grid row.
 */
#include "console/tipos_grilla.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zunel {
namespace {

TEST(TextoTipo, NamesTheKnownCodesAndNumbersTheRest) {
  struct Caso {
    int16_t codigo;
    const char* texto;
  } casos[] = {
      {0, "Desconocido"}, {1, "Analogo"}, {2, "Digital"}, {3, "Analogo sin CRC"},
      {4, "4"},           {257, "257"},   {-7, "-7"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.codigo);
    EXPECT_EQ(TextoTipo(c.codigo), c.texto);
    // The text must lead back to the same code, also for unnamed codes such as 257 and -7.
    EXPECT_EQ(CodigoTipo(TextoTipo(c.codigo)), c.codigo);
  }
}

TEST(CodigoTipo, ReadsTheTextsExactly) {
  // Only "Ninguno" and the empty text give no code; other unknown texts give 0. A leading number
  // is read and halves round to even, so 2.5 gives 2 and 3.5 gives 4, while 99999 does not fit
  // int16_t and gives 0.
  struct Caso {
    const char* texto;
    std::optional<int16_t> codigo;
  } casos[] = {
      {"Ninguno", std::nullopt},
      {"", std::nullopt},
      {"Analogo", 1},
      {"Digital", 2},
      {"Analogo sin CRC", 3},
      {"Estado Analogo", 0},
      {"analogo", 0},
      {"Analogo ", 0},
      {" Ninguno", 0},
      {" 12abc", 12},
      {"2.5", 2},
      {"3.5", 4},
      {"99999", 0},
      {"\xff\xfe", 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(CodigoTipo(c.texto), c.codigo);
  }
}

TEST(CodigoTipo, EstadoAnalogoComesBackAsDesconocido) {
  EXPECT_EQ(TextoTipo(CodigoTipo("Estado Analogo").value()), "Desconocido");
}

TEST(Grilla, RowTextHasAnEmptyFirstCell) {
  // The value appears as stored, without a decimal point.
  EXPECT_EQ(TextoFilaGrilla(251, "Digital", -555), "\t251\tDigital\t-555");
}

}  // namespace
}  // namespace zunel
