/*
 * Drives the port layer on two fake lines and reads the outcome from what the fakes and the shared
 * controls recorded: openings, writes, icon, tooltip, alarm boxes and log text. No engine runs
 * here, so a test that needs a new cycle clears YaAvisado by hand, and one that needs a fresh icon
 * sets EstadoIconos to -1. Time-based rules are tried with offsets from a starting instant, not by
 * waiting.
 */
#include "acquisition/puertos.h"

#include <gtest/gtest.h>

#include "tests/support/fakes.h"
#include "tests/support/linea_falsa.h"
#include "tests/support/reloj_falso.h"

namespace zunel {
namespace {

// The order of the members matters: registro is built from ui, reloj and the log text in
// controles, and puertos from registro and the lines, so each must be declared after what it is
// given.
struct PuertosPrueba : ::testing::Test {
  prueba::LineaFalsa l0, l1;
  ControlesAdquisicion controles;
  prueba::InterfazFalsa ui;
  prueba::ProcesosFalsos procesos;
  prueba::RelojPrueba reloj;
  RegistroEventos registro{ui, reloj, controles.TextDebug, "/nonexistent/zunel.log"};
  Puertos puertos{{&l0, &l1}, controles, ui, registro, procesos, "/opt/zunel"};
};

TEST(RutaPuerto, MapsPortTexts) {
  // A number n means the serial device n-1, rounded first: "2.6" becomes 3 and so ttyS2, where
  // truncation would give ttyS1. Paths and network addresses pass through with outer spaces
  // trimmed. Zero, negatives, leading letters and empty text give an empty path.
  struct Caso {
    const char* texto;
    const char* ruta;
  } casos[] = {
      {"1", "/dev/ttyS0"},
      {" 3", "/dev/ttyS2"},
      {"2.6", "/dev/ttyS2"},
      {"/dev/ttyUSB0", "/dev/ttyUSB0"},
      {" tcp://192.168.1.20:502 ", "tcp://192.168.1.20:502"},
      {"rtu+tcp://gw:4001", "rtu+tcp://gw:4001"},
      {"COM1", ""},
      {"0", ""},
      {"-1", ""},
      {"", ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    EXPECT_EQ(RutaPuerto(c.texto), c.ruta);
  }
}

// The log tells why a set line is closed, a line's same reason at most once a minute; the
// status picture's tooltip always shows them.
TEST_F(PuertosPrueba, AClosedLineSaysWhyOnceAMinuteWhileItStaysTheSame) {
  class LineaSinDispositivo : public prueba::LineaFalsa {
   public:
    std::string ErrorApertura() const override { return razon; }
    std::string razon = "/dev/ttyUSB9: no existe";
  } sin;
  // A second Puertos, because the fixture's own is tied to l1; both share the controls, so the
  // tooltip is read from the same place.
  Puertos p{{&l0, &sin}, controles, ui, registro, procesos, "/opt/zunel"};
  controles.Textcom = {"/dev/pts/90", "/dev/ttyUSB9"};
  sin.puedeAbrir = false;
  p.AbrirPuerto(0);
  p.AbrirPuerto(1);
  const auto t0 = reloj.Ahora();
  // The minute counts from the last time the reason was told: told at 0, held at 30 and 59, told
  // again at exactly 60. At 61 the reason is new, so it is told after one second, and at 62 that
  // one is held in turn.
  struct Caso {
    std::chrono::seconds despues;
    const char* razon;  // of the line now
    bool dicha;
  } casos[] = {{std::chrono::seconds(0), "/dev/ttyUSB9: no existe", true},
               {std::chrono::seconds(30), "/dev/ttyUSB9: no existe", false},
               {std::chrono::seconds(59), "/dev/ttyUSB9: no existe", false},
               {std::chrono::seconds(60), "/dev/ttyUSB9: no existe", true},
               {std::chrono::seconds(61), "/dev/ttyUSB9: ocupado", true},
               {std::chrono::seconds(62), "/dev/ttyUSB9: ocupado", false}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.despues.count());
    sin.razon = c.razon;
    const std::string esperada = std::string(" (linea 2, ") + c.razon + ")";
    // The text numbers lines from one, so index 1 reads "linea 2". The tooltip below is checked in
    // the held cases too.
    EXPECT_EQ(p.RazonesCerradas(t0 + c.despues), c.dicha ? esperada : "");
    EXPECT_EQ(controles.TooltipModulo, "Modulo no Conectado" + esperada);
  }
  // Open again: nothing to tell, and the tooltip is the picture's own.
  sin.puedeAbrir = true;
  p.AbrirPuerto(1);
  // Silence at 63 s alone would prove little, since the last reason was told at 61; the empty
  // tooltip is what shows that the line no longer counts as closed.
  EXPECT_EQ(p.RazonesCerradas(t0 + std::chrono::seconds(63)), "");
  EXPECT_EQ(controles.TooltipModulo, "");
}

TEST_F(PuertosPrueba, AnEmptyPortTextLeavesTheLineAlone) {
  controles.Textcom = {"/dev/pts/90", ""};
  puertos.AbrirPuerto(0);
  puertos.AbrirPuerto(1);
  puertos.ReabrirPuerto(1);
  EXPECT_EQ(l0.aperturas.size(), 1u);
  EXPECT_TRUE(l1.aperturas.empty());
  EXPECT_EQ(l1.cierres, 0);
  EXPECT_EQ(controles.Image3Visible, (std::array<bool, 2>{false, true}));
}

TEST_F(PuertosPrueba, AFailedOpenShowsTheConnectionProblem) {
  struct Caso {
    const char* nombre;
    const char* puerto;
    const char* ajustes;
  } casos[] = {{"letters before the number", "COM1", "9600,N,8,1"},
               {"settings that cannot be applied", "/dev/pts/90", "9600,Q,8,1"}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The state -1 matches no picture, so the icon is loaded anew, and the images start as the
    // reverse of what is expected, so the failed open itself must have switched both.
    puertos.Estado.EstadoIconos = -1;
    controles.Image3Visible = {false, true};
    controles.Textcom[0] = c.puerto;
    controles.Textcomcfg[0] = c.ajustes;
    puertos.AbrirPuerto(0);
    EXPECT_FALSE(l0.EstaAbierta());
    EXPECT_EQ(ui.icono, "/opt/zunel/conexion.ico");
    EXPECT_EQ(controles.Image3Visible, (std::array<bool, 2>{true, false}));
  }
}

TEST_F(PuertosPrueba, ReopeningHangsUpFirst) {
  controles.Textcom[0] = "/dev/pts/90";
  puertos.AbrirPuerto(0);
  puertos.ReabrirPuerto(0);
  // A single write shows that the first opening sends nothing and that the hang-up belongs to the
  // reopening.
  ASSERT_EQ(l0.escritos.size(), 1u);
  EXPECT_EQ(std::string(l0.escritos[0].begin(), l0.escritos[0].end()), "ATH\r\n");
  EXPECT_TRUE(l0.EstaAbierta());
  EXPECT_EQ(l0.aperturas.size(), 2u);
}

TEST_F(PuertosPrueba, TheDeviceRestartRunsWithoutAShell) {
  // The quotes and ampersands would split a shell command line; here the whole text must arrive as
  // one argument, unchanged.
  controles.txtDevcon = "ACPI\\PNP0501\" & rm -rf / & \"";
  puertos.ReiniciarDevCon();
  ASSERT_EQ(procesos.iniciados.size(), 1u);
  EXPECT_EQ(procesos.iniciados[0].first, "/opt/zunel/devcon");
  EXPECT_EQ(procesos.iniciados[0].second,
            (std::vector<std::string>{"restart", controles.txtDevcon}));
}

TEST_F(PuertosPrueba, TheTrayIconLoadsOnlyOnAChangeOfState) {
  puertos.Estado.EstadoIconos = -1;
  puertos.MostrarEstado(0);
  puertos.MostrarEstado(0);
  puertos.MostrarEstado(1);
  // State 7 has no picture and asks for none, so with the repeated 0 four calls make two loads.
  puertos.MostrarEstado(7);
  EXPECT_EQ(ui.iconosPedidos,
            (std::vector<std::string>{"/opt/zunel/ok.ico", "/opt/zunel/bad.ico"}));

  ui.iconoDisponible = false;
  puertos.MostrarEstado(2);
  EXPECT_EQ(ui.icono, "/opt/zunel/bad.ico");  // a missing file leaves the tray as it was
}

TEST_F(PuertosPrueba, OneAlarmBoxPerCycleAndOnlyWhenAsked) {
  // The setting is still off, so this alarm shows nothing. It does not use up the cycle's box
  // either, as "primero" gets one below.
  puertos.AvisoDesconexion("uno");
  EXPECT_TRUE(ui.mensajes.empty());

  puertos.Estado.AvisarCadaDesconexion = true;
  for (const char* t : {"primero", "segundo", "tercero"}) puertos.AvisoDesconexion(t);
  ASSERT_EQ(ui.mensajes.size(), 1u);
  EXPECT_EQ(ui.mensajes[0].first, "Error de Desconexion (detenido!)");
  EXPECT_EQ(
      ui.mensajes[0].second,
      "primero\r\nPueden existir mas sensores con problema, \r\n solo se notificara uno por ronda");

  puertos.Estado.YaAvisado = false;  // the next cycle
  // A new text on purpose: a repeated one would also come under the once-a-minute rule.
  puertos.AvisoDesconexion("cuarto");
  EXPECT_EQ(ui.mensajes.size(), 2u);
}

// One silent module offers the same text every cycle: a box at most once a minute, the log
// meanwhile; another text is a box at once.
TEST(PuertosAviso, TheSameAlarmIsABoxAtMostOnceAMinute) {
  prueba::RelojFalso reloj;
  prueba::LineaFalsa l0, l1;
  ControlesAdquisicion controles;
  prueba::InterfazFalsa ui;
  prueba::ProcesosFalsos procesos;
  RegistroEventos registro{ui, reloj, controles.TextDebug, "/nonexistent/zunel.log"};
  Puertos puertos{{&l0, &l1}, controles, ui, registro, procesos, "/opt/zunel"};
  puertos.Estado.AvisarCadaDesconexion = true;
  struct Caso {
    int segundo;
    const char* texto;
    bool caja;
  } casos[] = {{0, "Lectura incorrecta Buffer no Corresponde 4", true},
               {2, "Lectura incorrecta Buffer no Corresponde 4", false},
               {59, "Lectura incorrecta Buffer no Corresponde 4", false},
               {60, "Lectura incorrecta Buffer no Corresponde 4", true},
               {61, "Lectura incorrecta Buffer no Corresponde 7", true}};
  const auto inicio = reloj.Ahora();
  size_t cajas = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.segundo);
    // Set from the start, not added to the previous case, so the seconds in the table are
    // absolute.
    reloj.ahora = inicio + std::chrono::seconds(c.segundo);
    controles.TextDebug.clear();
    puertos.Estado.YaAvisado = false;  // each is another cycle
    puertos.AvisoDesconexion(c.texto);
    if (c.caja) ++cajas;
    EXPECT_EQ(ui.mensajes.size(), cajas);
    // The text is in the log exactly when no box was shown; clearing the log before the call keeps
    // earlier cases out of this check.
    EXPECT_EQ(controles.TextDebug.find(c.texto) != std::string::npos, !c.caja);
  }
}

TEST_F(PuertosPrueba, WhileAnAlarmBoxIsOpenTheNextCyclesAlarmsGoToTheLog) {
  puertos.Estado.AvisarCadaDesconexion = true;
  ui.cajasAbiertas = true;  // the operator is away
  struct Ciclo {
    std::vector<const char*> textos;
    size_t cajas;            // boxes shown so far
    const char* registrado;  // the text logged in this cycle, if any
    bool cerrarAlFinal;      // the operator presses OK after this cycle
  };
  // "uno" opens the box and "dos" is dropped, as its cycle has already told one. With the box
  // still open, "tres" and "cinco" go to the log and "cuatro" is dropped. After OK, "seis" opens
  // the second box.
  const Ciclo ciclos[] = {
      {{"uno", "dos"}, 1, nullptr, false},
      {{"tres", "cuatro"}, 1, "tres", false},
      {{"cinco"}, 1, "cinco", true},
      {{"seis", "siete"}, 2, nullptr, false},
  };
  for (const Ciclo& c : ciclos) {
    SCOPED_TRACE(c.textos.front());
    controles.TextDebug.clear();
    puertos.Estado.YaAvisado = false;
    for (const char* t : c.textos) puertos.AvisoDesconexion(t);
    EXPECT_EQ(ui.mensajes.size(), c.cajas);
    if (c.registrado) {
      EXPECT_NE(controles.TextDebug.find(c.registrado), std::string::npos) << controles.TextDebug;
      // With two texts the last must be missing from the log; with one, the last is the logged
      // text itself and must be there.
      EXPECT_EQ(controles.TextDebug.find(c.textos.back()) == std::string::npos,
                c.textos.size() > 1);  // still one a cycle
    } else {
      EXPECT_EQ(controles.TextDebug, "");
    }
    // Closed after the checks, so "cinco" still meets an open box and the next cycle is the first
    // to find it gone.
    if (c.cerrarAlFinal) ui.CerrarCajas();
  }
  EXPECT_EQ(ui.mensajes.back().second.substr(0, 4), "seis");
}

}  // namespace
}  // namespace zunel
