// The engine's timing rules on a fake clock and scripted lines: the cadence after the post, a
// late slave that holds only itself, the back-off of dead modules, a write between two
// transactions, and the ending in every state of a line. Nothing here sleeps.
#include <gtest/gtest.h>

#include <optional>

#include "acquisition/motor_adquisicion.h"
#include "tests/support/carpeta_temporal.h"
#include "tests/support/contar.h"
#include "tests/support/fakes.h"
#include "tests/support/linea_guionada.h"
#include "tests/support/pasos_contados.h"
#include "tests/support/reloj_falso.h"

namespace zunel {
namespace {

using namespace std::chrono_literals;
using Estado = LineaModbus::Estado;
using prueba::LineaGuionada;

constexpr int16_t kTemperatura = 102;

// An engine on two scripted lines and a fake clock.
struct Banco {
  Banco() {
    motor.controles.Textcom = {"/dev/guion0", "/dev/guion1"};
    motor.estado.ValorFalsoDesde = 9999;
    motor.puertos.Estado.EstadoIconos = -1;
    motor.puertos.AbrirPuerto(0);
    motor.puertos.AbrirPuerto(1);
  }
  void Punto(int16_t direccion, int16_t tipo) {
    motor.tabla.Lecturas[motor.tabla.NumLecturas++] = Lectura{direccion, tipo, 0, 0, ""};
  }
  // A controller with a temperature (256, 257) and a door (1280).
  static LineaGuionada::Esclavo Controlador(int16_t temperatura = kTemperatura) {
    LineaGuionada::Esclavo e;
    e.registros = {{256, temperatura}, {257, 0}, {1280, 0}};
    return e;
  }
  bool CorrerHasta(const std::function<bool()>& listo, std::chrono::microseconds limite = 60s) {
    return reloj.CorrerHasta(listo, limite);
  }
  void Ciclo() {
    motor.ciclo.CicloLectura();
    ASSERT_TRUE(CorrerHasta([this] { return !motor.estado.CicloEnCurso; }));
  }
  size_t Pedidos(const LineaGuionada& l, uint8_t esclavo) const {
    return l.PedidosA(esclavo).size();
  }

  prueba::RelojFalso reloj;  // first: it outlives every alarm of the lines
  LineaGuionada l0{reloj}, l1{reloj};
  prueba::InterfazFalsa ui;
  prueba::ProcesosFalsos procesos;
  prueba::PasosContados pasos;
  prueba::CarpetaTemporal carpeta;
  MotorAdquisicion motor{{&l0, &l1}, ui, reloj, procesos, pasos, carpeta.Ruta()};
};

class MotorGuionado : public ::testing::Test, public Banco {};

TEST_F(MotorGuionado,
       TheNextCycleStartsNoSoonerThanASecondAfterThePostAndTicksMeanwhileRunTheQueue) {
  l0.esclavos[1] = Controlador();
  Punto(1, 3);
  motor.controles.Timer1Habilitado = true;
  motor.ciclo.TickTimer1();
  ASSERT_TRUE(CorrerHasta([this] { return !pasos.fechas.empty(); }));
  const auto post = reloj.Ahora();
  EXPECT_EQ(pasos.guardados, 1);
  EXPECT_EQ(pasos.mantenimientos, 1);  // the first tick after start-up
  EXPECT_EQ(pasos.escrituras, 1);      // the queue right after the post
  EXPECT_FALSE(motor.estado.CicloEnCurso);

  // The window's timer ticks half-way: the queue runs, no cycle starts.
  reloj.Avanzar(500ms);
  motor.ciclo.TickTimer1();
  EXPECT_EQ(pasos.escrituras, 2);
  EXPECT_EQ(Pedidos(l0, 1), 1u);

  ASSERT_TRUE(CorrerHasta([this] { return Pedidos(l0, 1) == 2; }, 5s));
  EXPECT_GE(l0.PedidosA(1)[1].cuando, post + CicloAdquisicion::kPausaTrasFecha);
  EXPECT_LT(l0.PedidosA(1)[1].cuando, post + CicloAdquisicion::kPausaTrasFecha + 10ms);
  ASSERT_TRUE(CorrerHasta([this] { return pasos.fechas.size() == 2; }));
  EXPECT_EQ(pasos.mantenimientos, 1);  // the same month

  // Reading stopped: the cadence starts nothing more.
  motor.controles.Timer1Habilitado = false;
  reloj.Avanzar(5s);
  EXPECT_EQ(Pedidos(l0, 1), 2u);
}

TEST_F(MotorGuionado, ATickDuringACycleRunsOnlyTheQueueAndOneDuringAQueuePassNothing) {
  l0.esclavos[1] = Controlador();
  l0.esclavos[1].demora = 50ms;
  Punto(1, 3);
  motor.ciclo.TickTimer1();
  ASSERT_EQ(pasos.escrituras, 0);
  ASSERT_TRUE(
      CorrerHasta([this] { return motor.maestro.Linea(0).EstadoActual() == Estado::Esperando; }));
  motor.ciclo.TickTimer1();
  EXPECT_EQ(pasos.escrituras, 1);
  ASSERT_TRUE(CorrerHasta([this] { return !pasos.fechas.empty(); }));
  EXPECT_EQ(pasos.guardados, 1);
  EXPECT_EQ(Pedidos(l0, 1), 1u);

  motor.estado.EscrituraEnCurso = true;
  reloj.Avanzar(2s);
  const int escrituras = pasos.escrituras;
  motor.ciclo.TickTimer1();
  EXPECT_EQ(pasos.escrituras, escrituras);
  EXPECT_EQ(pasos.guardados, 1);
}

// A controller answers one temperature read late and hears nothing until it has sent that
// reply. Its door point, next in the table, must never take that reply as its own, however
// late it comes; the other line reads on meanwhile. Beyond ventana_tardia too, the late frame
// is taken for what it is and the door's retry reads it.
TEST(MotorTardio, ALateReplyIsNeverStoredAsTheNextRegistersValueAndHoldsOnlyItsSlave) {
  for (const auto demora : {250ms, 330ms, 400ms, 480ms, 600ms}) {
    SCOPED_TRACE(demora.count());
    Banco b;
    b.l0.esclavos[1] = Banco::Controlador();
    b.l0.esclavos[1].lentaUnaVez[256] = demora;
    b.Punto(1, 3);  // temperature alone
    b.Punto(1, 2);  // the door
    for (uint8_t a = 1; a <= 5; ++a) {
      b.l1.esclavos[a] = Banco::Controlador(static_cast<int16_t>(a));
      b.Punto(static_cast<int16_t>(250 + a), 3);
    }
    b.motor.ciclo.LineasALaVez = true;
    const auto inicio = b.reloj.Ahora();
    b.Ciclo();
    const auto& tabla = b.motor.tabla;
    EXPECT_EQ(tabla.Lecturas[0].Valor, kSinLectura);
    EXPECT_EQ(tabla.Lecturas[1].Valor, 0);
    for (int i = 2; i < 7; ++i) EXPECT_EQ(tabla.Lecturas[i].Valor, i - 1);
    // Line 1 never waited for line 0's slave.
    EXPECT_LT(b.l1.pedidos.back().cuando, inicio + 250ms);
    // The late reply is counted as that module's, not as noise nor as another's.
    EXPECT_GE(b.motor.diagnostico.Modulo(1).bytesTardios, 7u);
    EXPECT_EQ(b.motor.diagnostico.Linea(0).bytesRuido, 0u);
    for (int a = 251; a <= 255; ++a) EXPECT_EQ(b.motor.diagnostico.Modulo(a).bytesTardios, 0u);
    EXPECT_EQ(prueba::Contar(b.motor.controles.TextDebug,
                             "Respuesta tardia del modulo 1: aumente ventana_lectura"),
              1);
    // The door was asked only once ventana_tardia had passed since the last unanswered read.
    const auto pedidos = b.l0.PedidosA(1);
    const auto puerta = std::find_if(pedidos.begin(), pedidos.end(),
                                     [](const auto& p) { return p.trama[2] == 0x05; });
    ASSERT_NE(puerta, pedidos.end());
    EXPECT_GE(puerta->cuando, pedidos[1].cuando + LineaModbus::kVentanaTardia);
    // The next cycle reads both.
    b.reloj.Avanzar(1s);
    b.Ciclo();
    EXPECT_EQ(tabla.Lecturas[0].Valor, kTemperatura);
    EXPECT_EQ(tabla.Lecturas[1].Valor, 0);
  }
}

TEST_F(MotorGuionado, NoiseIsCountedAsTheLinesNotAsTheLastModulesLateness) {
  l0.esclavos[1] = Controlador();
  Punto(1, 3);
  Ciclo();
  l0.Entregar(reloj.Ahora() + 1ms, {0xFF, 0x00, 0xFF, 0x13});
  reloj.Avanzar(10ms);
  Ciclo();
  EXPECT_EQ(motor.tabla.Lecturas[0].Valor, kTemperatura);
  EXPECT_EQ(motor.diagnostico.Linea(0).bytesRuido, 4u);
  EXPECT_EQ(motor.diagnostico.Modulo(1).bytesTardios, 0u);
  EXPECT_EQ(prueba::Contar(motor.controles.TextDebug, "Ruido en la linea 1: 4 bytes"), 1);
}

TEST_F(MotorGuionado, ADeadModuleIsPolledOnceEveryNCyclesAndCountsAsFailedMeanwhile) {
  l0.esclavos[1] = Controlador();
  l0.esclavos[2] = Controlador();
  l0.esclavos[2].mudo = true;
  Punto(1, 3);
  Punto(2, 3);
  Punto(2, 2);
  motor.ciclo.EsperaModuloCaido = 4;
  // Three failed cycles, then three left out and one polled, again and again.
  const std::vector<bool> sondeado = {true, true,  true,  false, false, false,
                                      true, false, false, false, true};
  for (size_t c = 0; c < sondeado.size(); ++c) {
    SCOPED_TRACE(c);
    const size_t antes = Pedidos(l0, 2);
    Ciclo();
    EXPECT_EQ(Pedidos(l0, 2) > antes, sondeado[c]);
    EXPECT_EQ(motor.tabla.Lecturas[1].Valor, kSinLectura);
    EXPECT_EQ(motor.tabla.Lecturas[1].Errores, static_cast<int16_t>(c + 1));
    EXPECT_EQ(motor.tabla.Lecturas[2].Errores, static_cast<int16_t>(c + 1));
    EXPECT_EQ(motor.tabla.Lecturas[0].Valor, kTemperatura);
    EXPECT_EQ(motor.diagnostico.Modulo(2).enEspera, c >= 2);
  }
  // Back: it is read at its next poll, within four cycles, and every cycle after.
  l0.esclavos[2].mudo = false;
  for (int c = 0; c < 4 && motor.tabla.Lecturas[1].Valor == kSinLectura; ++c) {
    reloj.Avanzar(1s);  // the cadence between two cycles
    Ciclo();
  }
  EXPECT_EQ(motor.tabla.Lecturas[1].Valor, kTemperatura);
  EXPECT_FALSE(motor.diagnostico.Modulo(2).enEspera);
  for (int c = 0; c < 3; ++c) {
    const size_t antes = Pedidos(l0, 2);
    Ciclo();
    EXPECT_GT(Pedidos(l0, 2), antes);
  }
}

TEST_F(MotorGuionado, WithoutTheSettingADeadModuleIsPolledEveryCycle) {
  l0.esclavos[2] = Controlador();
  l0.esclavos[2].mudo = true;
  Punto(2, 3);
  for (int c = 0; c < 6; ++c) {
    const size_t antes = Pedidos(l0, 2);
    Ciclo();
    EXPECT_GT(Pedidos(l0, 2), antes) << c;
  }
  EXPECT_FALSE(motor.diagnostico.Modulo(2).enEspera);
}

TEST_F(MotorGuionado, AWriteGoesOutBetweenTwoTransactionsOfItsLine) {
  for (uint8_t a = 1; a <= 3; ++a) {
    l0.esclavos[a] = Controlador();
    Punto(a, 3);
  }
  motor.ciclo.CicloLectura();
  ASSERT_TRUE(
      CorrerHasta([this] { return motor.maestro.Linea(0).EstadoActual() == Estado::Esperando; }));
  std::optional<int32_t> eco;
  motor.maestro.Escribir(3, 876, 1, 40, [&](int32_t e) { eco = e; });
  ASSERT_TRUE(CorrerHasta([&] { return !motor.estado.CicloEnCurso && eco; }));
  ASSERT_EQ(l0.pedidos.size(), 4u);
  EXPECT_EQ(l0.pedidos[0].trama[0], 1);
  EXPECT_EQ(l0.pedidos[1].trama[1], kFuncionEscribir);  // right after the read on the line
  EXPECT_EQ(l0.esclavos[3].registros[876], 40);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(motor.tabla.Lecturas[i].Valor, kTemperatura);
}

// The ending, in each state a line can be in, ends the cycle without its pass; nothing goes on
// the line afterwards.
TEST_F(MotorGuionado, TheEndingInEveryStateOfALineEndsTheCycleWithoutItsPass) {
  for (const Estado estado :
       {Estado::Libre, Estado::Silencio, Estado::Esperando, Estado::Vaciando}) {
    SCOPED_TRACE(static_cast<int>(estado));
    prueba::RelojFalso r;
    LineaGuionada a{r}, b{r};
    prueba::InterfazFalsa u;
    prueba::PasosContados p;
    auto m = std::make_unique<MotorAdquisicion>(Puertos::Lineas{&a, &b}, u, r, procesos,
                                                p, carpeta.Ruta());
    m->controles.Textcom = {"/dev/guion0", ""};
    m->estado.ValorFalsoDesde = 9999;
    m->puertos.AbrirPuerto(0);
    for (uint8_t s = 1; s <= 3; ++s) {
      a.esclavos[s] = Controlador();
      m->tabla.Lecturas[m->tabla.NumLecturas++] = Lectura{s, 3, 0, 0, ""};
    }
    if (estado == Estado::Vaciando) {
      // The first slave's reply comes damaged and followed by more.
      a.esclavos[1].mudo = true;
      a.Entregar(r.Ahora() + 5ms, {1, 3, 2, 0, 1, 0xAA, 0xBB});
      a.Entregar(r.Ahora() + 6ms, {0x55, 0x55});
    }
    m->ciclo.CicloLectura();
    if (estado != Estado::Libre) {
      ASSERT_TRUE(r.CorrerHasta([&] { return m->maestro.Linea(0).EstadoActual() == estado; }, 5s));
    }
    const size_t pedidos = a.pedidos.size();
    m->estado.Cerrando = true;
    m->ciclo.Detener();
    r.Avanzar(5s);
    EXPECT_FALSE(m->estado.CicloEnCurso);
    EXPECT_EQ(p.guardados, 0);
    EXPECT_EQ(a.pedidos.size(), pedidos);
    EXPECT_EQ(m->maestro.Linea(0).EstadoActual(), Estado::Libre);
    m.reset();
    EXPECT_EQ(r.Pendientes(), 0u) << "an alarm outlived the engine";
  }
}

}  // namespace
}  // namespace zunel
