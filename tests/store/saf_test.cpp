// The export file saf.dat.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "tests/store/almacen_fixture.h"
#include "tests/support/locale_planta.h"

namespace zunel {
namespace {

// A number is held in tenths and printed with two decimals, at least two integer digits and a
// leading minus or a trailing space: 215 gives "21.50 " and -55 gives "-05.50", both six
// characters, while 1234 needs seven. With the state flag set the field is one digit, and 255
// gives 0 where 256 gives 1.
TEST(CampoSaf, FieldsByKind) {
  struct Caso {
    int16_t valor;
    bool estado;
    const char* campo;
  } casos[] = {
      {215, false, "21.50 "}, {-55, false, "-05.50"},   {123, false, "12.30 "},
      {0, false, "00.00 "},   {1234, false, "123.40 "}, {-555, false, "-55.50"},
      {-555, true, "1"},      {256, true, "1"},         {255, true, "0"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.valor);
    EXPECT_EQ(ArchivoSaf::Campo(c.valor, c.estado), c.campo);
  }
  EXPECT_EQ(ArchivoSaf::Campo(215, false, ','), "21,50 ");
  // The lowest int16_t has no positive counterpart in 16 bits, so this covers the sign handling at
  // the edge of the range.
  EXPECT_EQ(ArchivoSaf::Campo(-32768, false, ','), "-3276,80");
}

// The separator is the one read at start, whatever the C library's locale is now.
TEST(CampoSaf, TheProcessLocaleChangesNothing) {
  prueba::LocalePlanta locale;
  // Without this stop, a machine lacking the locale would pass the checks below with a decimal
  // point and prove nothing.
  ASSERT_TRUE(locale.Activo());
  EXPECT_EQ(ArchivoSaf::Campo(215, false), "21.50 ");
  EXPECT_EQ(ArchivoSaf::Campo(-55, false, ','), "-05,50");
}

class Saf : public prueba::Almacen {
 protected:
  // Splits on CRLF only. Text after the last CRLF is dropped, so a record counts as a line only
  // once its terminator is written.
  std::vector<std::string> Lineas() {
    std::string texto = carpeta.Leer("saf.dat");
    std::vector<std::string> lineas;
    for (size_t p = 0, q; (q = texto.find("\r\n", p)) != std::string::npos; p = q + 2)
      lineas.push_back(texto.substr(p, q - p));
    return lineas;
  }
  ArchivoSaf& archivo() { return base.almacen.archivoSaf; }
};

TEST_F(Saf, TheFirstRecordFollows19BlankLines) {
  estado.ReiniciarLineasSaf();
  base.saf.SafPunto[0] = 3;
  base.saf.SafEstado[0] = 0;
  base.saf.SafPunto[1] = 7;
  base.saf.SafEstado[1] = 1;
  // This is the last used index, not a count: 1 means that entries 0 and 1 are both written.
  base.saf.SafUltimo = 1;
  Valor(3) = 215;
  Valor(7) = 256;
  reloj.hora = FechaHora{2026, 12, 17, 14, 5, 9, 0};
  ASSERT_TRUE(archivo().GenerarArchivoSaf());
  auto lineas = Lineas();
  ASSERT_EQ(lineas.size(), 20u);
  for (int i = 0; i < 19; ++i) EXPECT_EQ(lineas[i], std::string(300, ' '));
  // The stamp is day, month, two-digit year, hour, minute and second (171226140509); the fields
  // follow with no separator, "21.50 " for point 3 and "1" for point 7.
  EXPECT_EQ(lineas[19], "17122614050921.50 1");

  reloj.hora.segundo = 10;
  ASSERT_TRUE(archivo().GenerarArchivoSaf());
  lineas = Lineas();
  // The earlier record has moved up one line to make room for the new one at the end.
  EXPECT_EQ(lineas[18], "17122614050921.50 1");
  EXPECT_EQ(lineas[19], "17122614051021.50 1");
}

TEST_F(Saf, AMarkerAfterEveryTenthField) {
  // Ten and eleven fields lie on either side of the marker: it follows the tenth even when nothing
  // comes after it.
  for (int cuantos : {10, 11}) {
    SCOPED_TRACE(cuantos);
    for (int j = 0; j < cuantos; ++j) {
      base.saf.SafPunto[j] = 0;
      base.saf.SafEstado[j] = 1;
    }
    base.saf.SafUltimo = static_cast<int16_t>(cuantos - 1);
    ASSERT_TRUE(archivo().GenerarArchivoSaf());
    // Skips the 12 characters of the date and time stamp, leaving the fields alone.
    std::string campos = Lineas().back().substr(12);
    EXPECT_EQ(campos, cuantos == 10 ? "0000000000  P" : "0000000000  P0");
  }
}

TEST_F(Saf, TheFileIsReplacedWholeAndNoTemporaryStays) {
  base.saf.SafUltimo = 0;
  base.saf.SafPunto[0] = 0;
  base.saf.SafEstado[0] = 1;
  archivo().SeparadorDecimal = ',';
  ASSERT_TRUE(archivo().GenerarArchivoSaf());
  // A reader holding the old file keeps reading it whole while the next one is put in place.
  std::ifstream viejo(carpeta / "saf.dat", std::ios::binary);
  const std::string antes = carpeta.Leer("saf.dat");
  ASSERT_TRUE(archivo().GenerarArchivoSaf());
  // The stream was opened before the second pass. That pass adds a record and shifts the lines, so
  // a file rewritten in place would read differently from the saved copy.
  std::string leido((std::istreambuf_iterator<char>(viejo)), std::istreambuf_iterator<char>());
  EXPECT_EQ(leido, antes);
  EXPECT_EQ(Lineas().size(), 20u);
  std::vector<std::string> nombres;
  for (const auto& e : std::filesystem::directory_iterator(carpeta.Ruta()))
    nombres.push_back(e.path().filename().string());
  EXPECT_EQ(std::count(nombres.begin(), nombres.end(), "saf.dat.tmp"), 0);
}

TEST_F(Saf, FaultsComeBackToThePass) {
  base.saf.SafUltimo = 0;
  base.saf.SafPunto[0] = -1;
  EXPECT_FALSE(archivo().GenerarArchivoSaf());
  // The index is valid again, so the next failure can come only from the directory standing where
  // the file must go.
  base.saf.SafPunto[0] = 0;
  std::filesystem::create_directory(carpeta / "saf.dat");
  EXPECT_FALSE(archivo().GenerarArchivoSaf());
}

}  // namespace
}  // namespace zunel
