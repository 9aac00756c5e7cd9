/*
 * Writes scale texts to a temporary folder, runs CargarEscalas on it and compares the filled table
 * with the expected entries. The table-driven test makes a new folder and a new table for each
 * case, then checks the returned line numbers, the index of the last scale and the entries in
 * order. UltimaEscala is an index, not a count, so -1 means an empty table. The other tests load
 * twice into one table and load where a folder bears the file's name.
 */
#include "console/escalas.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/carpeta_temporal.h"

namespace zunel {
namespace {

std::string Repetir(const std::string& texto, int veces) {
  std::string r;
  for (int i = 0; i < veces; ++i) r += texto;
  return r;
}

// The fourth field is 1 and the table holds it as 10, so Lineas(n) on disk must load as
// Iguales(n).
std::string Lineas(int cuantas) {
  std::string r;
  for (int i = 0; i < cuantas; ++i) r += "E" + std::to_string(i) + ",1,0,1\n";
  return r;
}

std::vector<Escala> Iguales(int cuantas) {
  std::vector<Escala> r;
  for (int i = 0; i < cuantas; ++i) r.push_back({"E" + std::to_string(i), 1, 10});
  return r;
}

struct Caso {
  const char* nombre;
  std::optional<std::string> contenido;  // nullopt: no file
  std::vector<Escala> esperadas;
  // Line numbers count from 1 and include blank lines: in "A,1,0,1\n\nN,x,0,5" the refused line is
  // 3, yet the next good scale still takes index 1.
  std::vector<int> rechazadas = {};
};

std::vector<Caso> Casos() {
  const std::string enorme(4 << 20, 'x');
  // EscalaMaximo is ten times the fourth field, so 12.5 becomes 125. The NUL case passes its
  // length, 10, because a string built from the bare literal would end after the A.
  return {
      {"missing file", std::nullopt, {}},
      {"empty file", "", {}},
      {"one scale", "PRESION,0.1,0,25\n", {{"PRESION", 0.1f, 250}}},
      {"blank lines use no index", "A,1,0,10\n\n   \nB,2,0,20", {{"A", 1, 100}, {"B", 2, 200}}},
      {"fractional limit", "T,1,0,12.5\n", {{"T", 1, 125}}},
      {"CRLF, blanks around the line, name kept up to the comma",
       "  A ,0.5, 0 , 3 \r\nB,-2,0,-1\r\n",
       {{"A ", 0.5f, 30}, {"B", -2, -10}}},
      {"a limit without a number counts 0, later fields ignored", "N,2,y,z,9,9\n", {{"N", 2, 0}}},
      {"a factor that is no number refuses its line, named by its number",
       "A,1,0,1\n\nN,x,0,5\nB,2,0,2\n",
       {{"A", 1, 10}, {"B", 2, 20}},
       {3}},
      {"empty name", ",3,0,4\n", {{"", 3, 40}}},
      {"a short line ends the loading", "A,1,0,1\nB,1,0\nC,1,0,1\n", {{"A", 1, 10}}},
      {"a line of garbage ends the loading", "A,1,0,1\n#\x01\xff\nC,1,0,1\n", {{"A", 1, 10}}},
      {"25 scales: only 21 fit", Lineas(25), Iguales(21)},
      {"exactly 21 scales", Lineas(21), Iguales(21)},
      {"the 1000th line is still read", Repetir("\n", 999) + "A,1,0,1", {{"A", 1, 10}}},
      {"lines after the 1000th are ignored", Repetir("\n", 1000) + "A,1,0,1", {}},
      {"non-UTF-8 name kept byte for byte", "\xfe\x80N\xff,1,0,1\n", {{"\xfe\x80N\xff", 1, 10}}},
      {"huge line without newline", enorme, {}},
      {"huge last line after a scale", "A,1,0,1\n" + enorme, {{"A", 1, 10}}},
      {"huge name", enorme + ",1,0,1", {{enorme, 1, 10}}},
      {"NUL bytes", std::string("A\0B,1,0,1\n", 10), {{std::string("A\0B", 3), 1, 10}}},
  };
}

TEST(CargarEscalas, LoadsTheScalesOfTheFile) {
  for (const auto& c : Casos()) {
    SCOPED_TRACE(c.nombre);
    prueba::CarpetaTemporal carpeta;
    if (c.contenido) carpeta.Escribir(kArchivoEscalas, *c.contenido);
    TablaEscalas tabla;
    EXPECT_EQ(CargarEscalas(carpeta.Ruta(), tabla), c.rechazadas);
    // The cast comes before the subtraction, so an empty list gives -1 instead of wrapping round.
    // A mismatch ends the test here, before the loop reads entries that were not loaded.
    ASSERT_EQ(tabla.UltimaEscala, static_cast<int>(c.esperadas.size()) - 1);
    for (size_t j = 0; j < c.esperadas.size(); ++j) {
      SCOPED_TRACE(j);
      // EXPECT_EQ would print both names on a failure, and one case has a name of 4 MiB.
      EXPECT_TRUE(tabla.Escalas[j].EscalaNombre == c.esperadas[j].EscalaNombre);
      EXPECT_FLOAT_EQ(tabla.Escalas[j].EscalaFactor, c.esperadas[j].EscalaFactor);
      EXPECT_FLOAT_EQ(tabla.Escalas[j].EscalaMaximo, c.esperadas[j].EscalaMaximo);
    }
  }
}

TEST(CargarEscalas, ReplacesWhatWasLoadedBefore) {
  prueba::CarpetaTemporal carpeta;
  carpeta.Escribir(kArchivoEscalas, Lineas(3));
  TablaEscalas tabla;
  CargarEscalas(carpeta.Ruta(), tabla);
  // With the file gone, the second load must empty the table: the index drops to -1 and the name
  // in entry 0 is cleared too.
  std::filesystem::remove(carpeta.Ruta() / kArchivoEscalas);
  CargarEscalas(carpeta.Ruta(), tabla);
  EXPECT_EQ(tabla.UltimaEscala, -1);
  EXPECT_EQ(tabla.Escalas[0].EscalaNombre, "");
}

TEST(CargarEscalas, AnUnreadableFileLoadsNothing) {
  prueba::CarpetaTemporal carpeta;
  // A folder under the file's name exists but has no text to read, which differs from the missing
  // file case.
  std::filesystem::create_directory(carpeta.Ruta() / kArchivoEscalas);
  TablaEscalas tabla;
  CargarEscalas(carpeta.Ruta(), tabla);
  EXPECT_EQ(tabla.UltimaEscala, -1);
}

}  // namespace
}  // namespace zunel
