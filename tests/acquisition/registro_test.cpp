/*
 * Checks the event log that writes dated entries to a text box and to a file, using a fake window,
 * a clock that stays at one time and a temporary folder. The tests share a fixture whose log
 * object appends to a string standing for the box. The file takes lines between a successful
 * opening and its closing, while the box works without it. A hidden window silences both, even for
 * urgent entries.
 */
#include <gtest/gtest.h>

#include "acquisition/registro_eventos.h"
#include "tests/support/carpeta_temporal.h"
#include "tests/support/fakes.h"

namespace zunel {
namespace {

using prueba::CarpetaTemporal;

struct Registro : ::testing::Test {
  prueba::InterfazFalsa ui;
  prueba::RelojPrueba reloj;
  std::string textDebug;
  CarpetaTemporal carpeta;
  // Declared last because it is built from the members above. textDebug is handed over as the box,
  // so the tests read the log's output there.
  RegistroEventos registro{ui, reloj, textDebug, carpeta / "zunel.log"};
};

TEST_F(Registro, EntriesCarryDateAndTimeInBoxAndFile) {
  ASSERT_TRUE(registro.AbrirArchivoLog());
  registro.Registrar("hola", false);
  EXPECT_EQ(textDebug, "17-12-2026 (09:05:03) hola\r\n");
  EXPECT_EQ(carpeta.Leer("zunel.log"), textDebug);
}

TEST_F(Registro, AnOutsideTextCannotStartALineOfItsOwn) {
  ASSERT_TRUE(registro.AbrirArchivoLog());
  // The length of 34 is explicit because a plain C string would end at the embedded zero, after 31
  // characters, and the three control characters at the end would go untested.
  registro.Registrar(std::string("12\r\n17-12-2026 (09:05:03) falso\0\t\x1b", 34), true);
  EXPECT_EQ(carpeta.Leer("zunel.log"),
            "17-12-2026 (09:05:03) 12\\r\\n17-12-2026 (09:05:03) falso\\x00\\t\\x1b\r\n");
  EXPECT_EQ(TextoVisible("año 21,5 °C"), "año 21,5 °C");
}

TEST_F(Registro, TheBoxKeeps31EntriesThenStartsOverWithTheBareText) {
  for (int i = 1; i <= 31; ++i) registro.Registrar("e" + std::to_string(i), false);
  EXPECT_EQ(registro.LineasDebug(), 31);
  EXPECT_NE(textDebug.find("e31\r\n"), std::string::npos);

  registro.Registrar("e32", false);
  EXPECT_EQ(textDebug, "e32");
  EXPECT_EQ(registro.LineasDebug(), 0);

  // The restart left e32 without date or line break, so the next entry is joined straight to it.
  registro.Registrar("e33", false);
  EXPECT_EQ(textDebug, "e3217-12-2026 (09:05:03) e33\r\n");
}

TEST_F(Registro, FiltersAndVisibility) {
  struct Caso {
    const char* nombre;
    bool soloEmergencia, visible, archivo, urgente;
    bool enCaja, enArchivo;
  } casos[] = {
      {"ordinary", false, true, true, false, true, true},
      {"ordinary under emergencies only", true, true, true, false, false, false},
      {"urgent under emergencies only", true, true, true, true, true, true},
      {"file option off, urgent", false, true, false, true, true, false},
      {"window hidden in the tray", false, false, true, true, false, false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    CarpetaTemporal otra;
    std::string caja;
    RegistroEventos r{ui, reloj, caja, otra / "zunel.log"};
    r.SoloEmergencia = c.soloEmergencia;
    // The rows share the fake window, so its visibility has to be set in each one; the log, box
    // and folder are new.
    ui.visible = c.visible;
    if (c.archivo) {
      ASSERT_TRUE(r.AbrirArchivoLog());
    }
    r.Registrar("No me pude conectar.. reconectando otra vez ", c.urgente);
    EXPECT_EQ(!caja.empty(), c.enCaja);
    EXPECT_EQ(!otra.Leer("zunel.log").empty(), c.enArchivo);
  }
}

TEST_F(Registro, ClosingTheFileStopsItsLines) {
  ASSERT_TRUE(registro.AbrirArchivoLog());
  registro.Registrar("uno", true);
  registro.CerrarArchivoLog();
  EXPECT_FALSE(registro.GenerarLog());
  registro.Registrar("dos", true);
  EXPECT_EQ(carpeta.Leer("zunel.log"), "17-12-2026 (09:05:03) uno\r\n");
}

TEST_F(Registro, AFileThatCannotBeOpenedLeavesTheOptionOff) {
  RegistroEventos r{ui, reloj, textDebug, carpeta / "no-such-dir" / "zunel.log"};
  EXPECT_FALSE(r.AbrirArchivoLog());
  EXPECT_FALSE(r.GenerarLog());
  r.Registrar("sigue", true);
  EXPECT_NE(textDebug.find("sigue"), std::string::npos);
}

}  // namespace
}  // namespace zunel
