/*
 * Writes point lists to a temporary folder, loads them with CargarListaSaf and compares the
 * parallel arrays SafPunto and SafEstado up to index SafUltimo. Points count from 1 in the file
 * and from 0 in memory, and a leading asterisk sets the state to 1, so "3,*7" gives (2,0) and
 * (6,1). SafUltimo is -1 when nothing was loaded.
 */
#include "console/lista_saf.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/carpeta_temporal.h"

namespace zunel {
namespace {

using Entradas = std::vector<std::pair<int16_t, int16_t>>;  // SafPunto, SafEstado

struct Caso {
  const char* nombre;
  std::optional<std::string> contenido;  // nullopt: no file
  Entradas esperadas;
};

std::vector<Caso> Casos() {
  const std::string enorme(4 << 20, 'x');
  std::string muchas;
  Entradas primeras;
  // Ten numbers go on a line, so the cut at 101 entries falls just after a line break. Number n
  // loads as n - 1, hence the expected points 0 to 100.
  for (int n = 1; n <= 150; ++n) muchas += std::to_string(n) + (n % 10 ? "," : "\n");
  for (int16_t i = 0; i < 101; ++i) primeras.push_back({i, 0});
  // One is subtracted before rounding: 3.5 becomes 2.5 and then 2, while 2.5 becomes 1.5 and also
  // 2. The highest point taken is 1201, held as 1200.
  return {
      {"missing file", std::nullopt, {}},
      {"empty file", "", {}},
      {"only separators and blanks", " ,\n\r\n , ", {}},
      {"one line, one state", "3,*7", {{2, 0}, {6, 1}}},
      {"list over lines with CRLF", "1\r\n2\r\n*5\r\n", {{0, 0}, {1, 0}, {4, 1}}},
      {"quoted fields and leading blanks", "\"4\", \"*7\" ,  \"3,9\"", {{3, 0}, {6, 1}, {2, 0}}},
      {"halves to even", "3.5,2.5", {{2, 0}, {2, 0}}},
      {"entries without a usable point use no index",
       "x,0,*,**2,1202,-4,,1201,1",
       {{1200, 0}, {0, 0}}},
      {"more than 101 entries: the first 101", muchas, primeras},
      {"non-UTF-8 bytes", "\xff\x80,5\n\xfe*", {{4, 0}}},
      {"huge field without newline", "7," + enorme, {{6, 0}}},
      {"unclosed quote runs to the end", "2,\"3," + enorme, {{1, 0}, {2, 0}}},
      {"huge number", "8," + std::string(1 << 20, '9'), {{7, 0}}},
  };
}

TEST(CargarListaSaf, LoadsTheEntriesOfTheFile) {
  for (const auto& c : Casos()) {
    SCOPED_TRACE(c.nombre);
    prueba::CarpetaTemporal carpeta;
    if (c.contenido) carpeta.Escribir(kArchivoSaf, *c.contenido);
    ListaSaf lista;
    CargarListaSaf(carpeta.Ruta(), lista);
    // Stops before the loop indexes the arrays by the expected count.
    ASSERT_EQ(lista.SafUltimo, static_cast<int>(c.esperadas.size()) - 1);
    for (size_t i = 0; i < c.esperadas.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(lista.SafPunto[i], c.esperadas[i].first);
      EXPECT_EQ(lista.SafEstado[i], c.esperadas[i].second);
    }
  }
}

TEST(CargarListaSaf, AnUnreadableFileLoadsNothing) {
  prueba::CarpetaTemporal carpeta;
  std::filesystem::create_directory(carpeta.Ruta() / kArchivoSaf);
  ListaSaf lista;
  // Starting from 5 shows that the load itself sets -1, not the initial value of the list.
  lista.SafUltimo = 5;
  CargarListaSaf(carpeta.Ruta(), lista);
  EXPECT_EQ(lista.SafUltimo, -1);
}

}  // namespace
}  // namespace zunel
