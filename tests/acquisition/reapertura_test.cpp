// Which lines the cycle reopens at its end, on scripted lines that count every hang-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "acquisition/motor_adquisicion.h"
#include "tests/support/fakes.h"
#include "tests/support/linea_falsa.h"
#include "tests/support/sincrono.h"
#include "tests/support/tramas_prueba.h"

namespace zunel {
namespace {

// The engine comes last, so it is destroyed before the lines, clock and steps it was given.
struct Banco {
  prueba::LineaFalsa l0, l1;
  prueba::InterfazFalsa ui;
  prueba::RelojPrueba reloj;
  prueba::ProcesosFalsos procesos;
  PasosCiclo pasos;
  MotorAdquisicion motor{{&l0, &l1}, ui, reloj, procesos, pasos, "/opt/zunel"};
};

// Compares whole writes, so read requests in the same list do not count. A closed line leaves no
// such trace, which is why openings are counted as well.
int Colgados(const prueba::LineaFalsa& l) {
  const std::string ath = "ATH\r\n";
  return static_cast<int>(std::count_if(l.escritos.begin(), l.escritos.end(), [&](const auto& e) {
    return std::string(e.begin(), e.end()) == ath;
  }));
}

TEST(Reapertura, ALineIsReopenedWhenClosedOrWhenEveryPointOnItFailed) {
  struct Punto {
    int16_t direccion;
    bool responde;
  };
  struct Caso {
    const char* nombre;
    std::vector<Punto> puntos;
    std::array<int, 2> reabiertas;  // hang-ups written to each line
    bool noGenera = false;
    int16_t falsoDesde = 9999;
    bool linea1Cerrada = false;
    bool linea1SinPuerto = false;
  } casos[] = {
      {"every point of line 1 failed", {{5, true}, {255, false}}, {0, 1}},
      {"one point of line 1 answered", {{5, true}, {256, true}, {255, false}}, {0, 0}},
      {"held failures are not failures", {{5, true}, {255, false}}, {0, 0}, true},
      {"a simulated point uses no line",
       {{5, true}, {255, false}, {301, true}},
       {0, 1},
       false,
       300},
      // A closed line takes no hang-up; it is opened again all the same (checked below).
      {"a closed line", {{5, true}}, {0, 0}, false, 9999, true},
      {"a line with no port", {{5, true}, {255, false}}, {0, 0}, false, 9999, true, true},
      {"every point failed: each line once", {{5, false}, {255, false}}, {1, 1}},
      {"an empty table: each line once", {}, {1, 1}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new bench for each case, so hang-ups, queued replies and the table start empty.
    auto banco = std::make_unique<Banco>();
    auto& motor = banco->motor;
    motor.controles.Textcom = {"/dev/pts/90", c.linea1SinPuerto ? "" : "/dev/pts/91"};
    motor.puertos.AbrirPuerto(0);
    motor.puertos.AbrirPuerto(1);
    // Closed behind the engine's back after opening, so the cycle finds it closed with its port
    // text still set.
    if (c.linea1Cerrada) banco->l1.Cerrar();
    motor.estado.NoGeneraCRC = c.noGenera;
    motor.estado.ValorFalsoDesde = c.falsoDesde;
    for (const auto& p : c.puntos) {
      motor.tabla.Lecturas[motor.tabla.NumLecturas++] = Lectura{p.direccion, 3, 0, 0, ""};
      // A silent point gets no reply queued, and a simulated one needs none from a line.
      if (!p.responde || p.direccion >= c.falsoDesde) continue;
      auto& linea = p.direccion > 250 ? banco->l1 : banco->l0;
      const auto esclavo =
          static_cast<uint8_t>(p.direccion > 250 ? p.direccion - 250 : p.direccion);
      // A reply to function 3 with two data bytes, 0 and 100, which make the value 100.
      linea.respuestas.push_back(prueba::ConCrc({esclavo, 3, 2, 0, 100}));
    }
    // Taken after the set-up's own opening, so the difference below is what the cycle did.
    const size_t aperturas1 = banco->l1.aperturas.size();

    prueba::CorrerCiclo(motor);
    EXPECT_EQ(Colgados(banco->l0), c.reabiertas[0]);
    EXPECT_EQ(Colgados(banco->l1), c.reabiertas[1]);
    if (c.linea1Cerrada) {
      // With a port text the line is open again after exactly one opening; without one it stays
      // closed and no opening is tried.
      EXPECT_EQ(banco->l1.EstaAbierta(), !c.linea1SinPuerto);
      EXPECT_EQ(banco->l1.aperturas.size() - aperturas1, c.linea1SinPuerto ? 0u : 1u);
    }
  }
}

}  // namespace
}  // namespace zunel
