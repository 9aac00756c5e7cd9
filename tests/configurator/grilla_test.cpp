// Keeping the grid in save.txt: the bytes written, reading back, and the reading's failures.
#include <gtest/gtest.h>

#include "configurator/archivo_grilla.h"
#include "tests/configurator/banco.h"

namespace zunel::prueba {
namespace {

using Grilla = Banco;

// Logs in to get a grid with rows, then saves it with cmdGuardar_Click(1) or loads it with
// cmdGuardar_Click(2), and compares save.txt, the cells and the messages shown. A row is one line
// of fields that each end in a tab, written in Windows-1252, and column 0 is not part of it.
// Loading fills the rows from the top and also moves the diagram boxes. The login has to come
// first, because loading into a grid without rows fails.
std::string Linea(const std::vector<std::string>& campos) {
  std::string l;
  for (const auto& c : campos) l += c + "\t";
  return l;
}

// Gives every cell a distinct text, such as "2.5" for row 2, column 5, so that a swapped row or
// column shows up in the comparison.
ModeloForm1::Fila FilaDe(int n) {
  ModeloForm1::Fila f;
  for (int c = 0; c < kColumnasGrid; ++c) f[c] = std::to_string(n) + "." + std::to_string(c);
  return f;
}

TEST_F(Grilla, GuardarYLeerDevuelveLasColumnas1A17) {
  Entrar(3);
  for (int r = 1; r <= 3; ++r) logica.Form1.Grid1[r] = FilaDe(r);
  logica.Form1.Grid1[2][kColNombre] = "Cámara 2°";
  // An empty cell must still write its tab, or the later columns would shift to the left when read
  // back.
  logica.Form1.Grid1[3][kColPuerta] = "";
  logica.cmdGuardar_Click(1);
  EXPECT_EQ(mensajes, std::vector<std::string>{});

  std::string esperado;
  for (int r = 1; r <= 3; ++r) {
    // Skips column 0, so the first field of a line is column 1.
    std::vector<std::string> campos(logica.Form1.Grid1[r].begin() + 1, logica.Form1.Grid1[r].end());
    if (r == 2) campos[0] = "C\xE1mara 2\xB0";  // in Windows-1252
    esperado += Linea(campos) + "\r\n";
  }
  EXPECT_EQ(carpeta.Leer(kArchivoGrilla), esperado);

  const auto guardada = logica.Form1.Grid1;
  for (int r = 1; r <= 3; ++r) {
    // Column 0 is left alone because loading does not restore it, and the whole grid is compared
    // below.
    for (int c = 1; c < kColumnasGrid; ++c) logica.Form1.Grid1[r][c] = "otro";
  }
  logica.cmdGuardar_Click(2);
  EXPECT_EQ(mensajes, std::vector<std::string>{});
  EXPECT_EQ(logica.Form1.Grid1, guardada);
}

TEST_F(Grilla, Lectura) {
  const std::string kFila1 = Linea({"Norte", "Abajo", "12", "20"});
  // Lines are matched to rows by position: surplus lines are ignored, and rows without a line keep
  // their text. An empty line still uses up its row without changing it. A line with 18 tabs has
  // one field more than the 17 columns and stops the load with a failure, but row 1, read before
  // it, keeps its new values.
  const struct {
    const char* nombre;
    std::string contenido;
    std::vector<std::string> nombres;  // column 1 of rows 1 to 3 afterwards
    bool falla;
  } casos[] = {
      {"MenosLineasQueFilas",
       kFila1 + "\r\n" + Linea({"Sur"}) + "\r\n",
       {"Norte", "Sur", "antes 3"},
       false},
      {"MasLineasQueFilas",
       kFila1 + "\r\n" + Linea({"b"}) + "\r\n" + Linea({"c"}) + "\r\n" + Linea({"d"}) + "\r\n",
       {"Norte", "b", "c"},
       false},
      {"SoloLf", kFila1 + "\n" + Linea({"Sur"}) + "\n", {"Norte", "Sur", "antes 3"}, false},
      {"UltimaLineaSinFin", kFila1 + "\r\n" + Linea({"Sur"}), {"Norte", "Sur", "antes 3"}, false},
      {"TextoTrasElUltimoTabNoCuenta",
       kFila1 + "resto\r\n",
       {"Norte", "antes 2", "antes 3"},
       false},
      {"LineaVaciaNoCambiaLaFila",
       "\r\n" + Linea({"Sur"}) + "\r\n",
       {"antes 1", "Sur", "antes 3"},
       false},
      {"Utf8", Linea({"Cámara"}) + "\r\n", {"Cámara", "antes 2", "antes 3"}, false},
      {"Windows1252", Linea({"C\xE1mara"}) + "\r\n", {"Cámara", "antes 2", "antes 3"}, false},
      {"Mas17Tabs",
       kFila1 + "\r\n" + std::string(18, '\t') + "\r\n" + Linea({"c"}) + "\r\n",
       {"Norte", "antes 2", "antes 3"},
       true},
      {"ArchivoVacio", "", {"antes 1", "antes 2", "antes 3"}, true},
  };
  Entrar(3);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Marks each name, so a row that was not read can be told from one that was.
    for (int r = 1; r <= 3; ++r) logica.Form1.Grid1[r][kColNombre] = "antes " + std::to_string(r);
    logica.Form1.Grid1[1][kColY] = "20";
    carpeta.Escribir(kArchivoGrilla, c.contenido);
    mensajes.clear();
    logica.cmdGuardar_Click(2);
    EXPECT_EQ(mensajes, c.falla ? std::vector<std::string>{"Fallo en la lectura"}
                                : std::vector<std::string>{});
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(logica.Form1.Grid1[r][kColNombre], c.nombres[r - 1]);
    // Three camera rows plus row 0.
    EXPECT_EQ(logica.Form1.Rows(), 4) << "the row count stays";
  }
}

TEST_F(Grilla, ElDiagramaSigueALasFilasLeidas) {
  Entrar(2);
  // One line for two rows. Its fields 3 to 6 are the box's left, top, width and height.
  carpeta.Escribir(kArchivoGrilla, Linea({"Norte", "Abajo", "12", "40", "80", "60"}) + "\r\n");
  logica.cmdGuardar_Click(2);
  const Marco& m = logica.Form2.Frame1[1];
  EXPECT_EQ((std::array{m.Left, m.Top, m.Width, m.Height}), (std::array{12, 40, 80, 60}));
  EXPECT_EQ(m.Caption, "Norte");
  // The value that the login's pre-fill gave to row 2.
  EXPECT_EQ(logica.Form2.Frame1[2].Left, 150) << "row 2 was not read";
}

// Every cell of every row is kept, so any of them with a character that Windows-1252 lacks
// refuses the save and the file stays as it was.
TEST_F(Grilla, GuardarRechazaCaracteresFueraDeWindows1252) {
  Entrar(3);
  // Known earlier content, which a refused save must leave intact rather than truncate.
  carpeta.Escribir(kArchivoGrilla, "anterior\r\n");
  const std::string ruta = (carpeta / kArchivoGrilla).string();
  const struct {
    int fila, columna;
    std::string texto, mensaje;
  } casos[] = {
      {1, kColNombre, "Cámara ✓",
       "Fila 1, columna 1 (Nombre Camara): \"Cámara ✓\" tiene el caracter \"✓\" (U+2713)"},
      {3, kColVentiladorValor, "7 ≈",
       "Fila 3, columna 17 (Ventilador Valor): \"7 ≈\" tiene el caracter \"≈\" (U+2248)"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.mensaje);
    // Put back after the case; otherwise the bad character would also make the next save fail,
    // with this row's message.
    const std::string antes = logica.Form1.Grid1[c.fila][c.columna];
    logica.Form1.Grid1[c.fila][c.columna] = c.texto;
    mensajes.clear();
    logica.cmdGuardar_Click(1);
    EXPECT_EQ(mensajes, std::vector<std::string>{"No se pudo guardar " + ruta + ": " + c.mensaje +
                                                 ", que Windows-1252 no puede llevar"});
    EXPECT_EQ(carpeta.Leer(kArchivoGrilla), "anterior\r\n");
    logica.Form1.Grid1[c.fila][c.columna] = antes;
  }
  mensajes.clear();
  // The dash, the euro and the per mille sign lie outside Latin-1 but do exist in Windows-1252, as
  // bytes 96, 80 and 89 in hexadecimal, so this save must succeed.
  logica.Form1.Grid1[2][kColNombre] = "Cámara – € ‰";
  logica.cmdGuardar_Click(1);
  EXPECT_EQ(mensajes, std::vector<std::string>{});
  EXPECT_NE(carpeta.Leer(kArchivoGrilla).find("C\xE1mara \x96 \x80 \x89\t"), std::string::npos);
}

TEST_F(Grilla, FallosDeArchivo) {
  Entrar(1);
  logica.cmdGuardar_Click(2);
  EXPECT_EQ(mensajes, std::vector<std::string>{"Fallo en la lectura"}) << "no save.txt yet";

  // A folder in the file's place makes the write fail even for root, whom file permissions would
  // not stop.
  std::filesystem::create_directory(carpeta / kArchivoGrilla);
  mensajes.clear();
  logica.cmdGuardar_Click(1);
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_TRUE(
      mensajes[0].starts_with("No se pudo guardar " + (carpeta / kArchivoGrilla).string() + ": "))
      << mensajes[0];
  // Some reason must follow the fixed prefix; its wording is left open.
  EXPECT_GT(mensajes[0].size(),
            ("No se pudo guardar " + (carpeta / kArchivoGrilla).string() + ": ").size());

  // This object never goes through a login, so its grid has no rows, while the file it reads is
  // valid.
  Configurador sinFilas(gateway, ajustes, carpeta.Ruta());
  std::filesystem::remove(carpeta / kArchivoGrilla);
  carpeta.Escribir(kArchivoGrilla, Linea({"Norte"}) + "\r\n");
  // Shares the fixture's handler, so its messages also land in mensajes.
  sinFilas.MostrarMensaje = logica.MostrarMensaje;
  mensajes.clear();
  sinFilas.cmdGuardar_Click(2);
  EXPECT_EQ(mensajes, std::vector<std::string>{"Fallo en la lectura"}) << "a grid without rows";
}

}  // namespace
}  // namespace zunel::prueba
