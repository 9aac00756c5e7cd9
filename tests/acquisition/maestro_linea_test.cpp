// The Modbus master and the point reading against simulated slaves over real ptys.
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/contar.h"
#include "tests/support/planta_en_linea.h"
#include "tests/support/sincrono.h"
#include "tests/support/tramas_prueba.h"

namespace zunel {
namespace {

using Bytes = std::vector<uint8_t>;
using simplanta::Falla;

class Maestro : public prueba::PlantaEnLinea {};

TEST_F(Maestro, PutsTheRightFramesOnTheWire) {
  planta.AgregarAnalogico(0, 1, 215);
  planta.AgregarControlador(0, 7, 50, 20);
  EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 1, 256, 1), 215);
  // Reply bytes 4 and 5 of the echo: the register's low byte and the count's high byte.
  EXPECT_EQ(prueba::EscribirRegistro(motor.maestro, 7, 876, 1, -1), 0x6C00);
  auto tramas = planta.Tramas(0);
  ASSERT_EQ(tramas.size(), 2u);
  EXPECT_EQ(tramas[0], (Bytes{0x01, 0x03, 0x01, 0x00, 0x00, 0x01, 0x85, 0xF6}));
  EXPECT_EQ(tramas[1], (Bytes{0x07, 0x10, 0x03, 0x6C, 0x00, 0x01, 0x02, 0xFF, 0xFF, 0xB6, 0x2C}));
  EXPECT_EQ(planta.Registro(0, 7, 876), -1);
}

TEST_F(Maestro, AddressesAbove250GoToTheSecondLine) {
  planta.AgregarAnalogico(1, 3, 99);
  EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 253, 256, 1), 99);
  EXPECT_EQ(planta.Pedidos(1, 3), 1);
  EXPECT_TRUE(planta.Tramas(0).empty());

  // The text names the module as configured, never slave 3 of line 1, which is another module.
  planta.FijarFalla(1, 3, Falla::Silencio);
  EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 253, 256, 1), -555);
  EXPECT_EQ(Avisos(), (std::vector<std::string>{"Lectura incorrecta Buffer no Corresponde 253"}));
}

TEST_F(Maestro, SimulatedAddressesNeverTouchTheLine) {
  motor.estado.ValorFalsoDesde = 100;
  planta.AgregarAnalogico(0, 99, 12);
  struct Caso {
    int32_t direccion, registro, valor;
  } casos[] = {{120, 256, 170}, {120, 257, 3030}, {120, 1280, 223}, {99, 256, 12}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.direccion * 10000 + c.registro);
    EXPECT_EQ(prueba::LeerRegistro(motor.maestro, c.direccion, c.registro, 1), c.valor);
  }
  EXPECT_EQ(planta.Tramas(0).size(), 1u);
}

TEST_F(Maestro, SlaveFaultsEndInTheBufferMessage) {
  struct Caso {
    Falla falla;
    int32_t valor;
    const char* aviso;
  } casos[] = {
      {Falla::Ninguna, 215, nullptr},
      {Falla::Silencio, -555, "Lectura incorrecta Buffer no Corresponde 5"},
      {Falla::Excepcion, -555, "Lectura incorrecta Buffer no Corresponde 5"},
      {Falla::OtraDireccion, -555, "Lectura incorrecta Buffer no Corresponde 5"},
      {Falla::Basura, -555, "Lectura incorrecta Buffer no Corresponde 5"},
      {Falla::FueraDeRango, 30000, "Lectura fuera de escala 5 = 30000"},
  };
  planta.AgregarAnalogico(0, 5, 215);
  for (const auto& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.falla));
    planta.FijarFalla(0, 5, c.falla);
    EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 5, 256, 1), c.valor);
    auto avisos = Avisos();
    EXPECT_EQ(avisos, c.aviso ? std::vector<std::string>{c.aviso} : std::vector<std::string>{});
  }
}

// Its slave is asked nothing else until the late reply is in; then every read takes its own.
TEST_F(Maestro, ALateReplyDoesNotSpoilTheNextTransaction) {
  planta.AgregarAnalogico(0, 5, 215, 2);
  planta.FijarFalla(0, 5, Falla::Tarde, 1);
  EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 5, 256, 1), -555);
  EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 5, 257, 1), 2);
  EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 5, 256, 1), 215);
  // The late reply is its module's, whole, and no noise.
  EXPECT_EQ(motor.diagnostico.Modulo(5).bytesTardios, 7u);
  EXPECT_EQ(motor.diagnostico.Linea(0).bytesRuido, 0u);
}

TEST_F(Maestro, OnlyAWholeCorrectFrameIsStored) {
  struct Caso {
    Falla falla;
    ResultadoTransaccion resultado;
  } casos[] = {
      {Falla::CrcMalo, ResultadoTransaccion::CrcIncorrecto},
      {Falla::CuentaMala, ResultadoTransaccion::CuentaIncorrecta},
      {Falla::RuidoAntes, ResultadoTransaccion::OtroEsclavo},
      {Falla::Excepcion, ResultadoTransaccion::Excepcion},
      {Falla::Basura, ResultadoTransaccion::OtroEsclavo},
  };
  planta.AgregarAnalogico(0, 5, 777);
  for (const auto& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.falla));
    planta.FijarFalla(0, 5, c.falla, 1);
    EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 5, 256, 1), -555);
    EXPECT_EQ(motor.maestro.UltimoResultado(), c.resultado);
    EXPECT_EQ(Avisos(), (std::vector<std::string>{"Lectura incorrecta Buffer no Corresponde 5"}));
    // What is left of the bad frame does not spoil the next reply.
    EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 5, 256, 1), 777);
  }
}

TEST_F(Maestro, AWriteCountsOnlyWithAWholeEcho) {
  planta.AgregarControlador(0, 7, 50, 20);
  planta.FijarFalla(0, 7, Falla::CrcMalo, 1);
  EXPECT_EQ(prueba::EscribirRegistro(motor.maestro, 7, 876, 1, 30), -555);
  EXPECT_EQ(motor.maestro.UltimoResultado(), ResultadoTransaccion::CrcIncorrecto);
  EXPECT_EQ(prueba::EscribirRegistro(motor.maestro, 7, 876, 1, 31), 0x6C00);
  EXPECT_EQ(planta.Registro(0, 7, 876), 31);
}

// Slave 5's value reply comes past its window, inside the window of a read of slave 6 (the
// wire carries it first): it is 5's late reply, and 6's own reply after it is still 6's.
TEST_F(Maestro, AReplyToThePreviousRequestIsNotTakenForThisOne) {
  planta.AgregarAnalogico(0, 5, 215, 2);
  planta.AgregarAnalogico(0, 6, 216);
  planta.FijarFalla(0, 5, Falla::Lenta, 1);
  EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 5, 256, 1), -555);
  EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 6, 256, 1), 216);
  EXPECT_EQ(motor.diagnostico.Modulo(5).bytesTardios, 7u);
  EXPECT_EQ(motor.diagnostico.Modulo(6).bytesTardios, 0u);
  // Slave 5 answered what it owed: its next reads are right at once.
  EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 5, 257, 1), 2);
  EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 5, 256, 1), 215);
}

// A slave always later than the window answers each request after its window. Its status
// reply must never be stored as the value: the low bits of 216 pass the status test, so a
// reading shifted by one would come out as 2 (0.2 degrees), a wrong value stored as good. A
// retry may take the late reply to the earlier copy of the same read: that is still 216.
TEST_F(Maestro, ASlaveAlwaysLaterThanTheWindowReadsAsAFailureNeverAsAShiftedValue) {
  // simplanta answers well inside ventana_tardia; a wide one keeps a loaded machine, whose
  // simulated slave may send much later than it means to, inside the rule.
  motor.maestro.FijarVentanaTardia(std::chrono::milliseconds(3000));
  for (Falla lenta : {Falla::Lenta, Falla::Tarde}) {
    SCOPED_TRACE(static_cast<int>(lenta));
    planta.AgregarAnalogico(0, 5, 216, 2);
    planta.FijarFalla(0, 5, lenta);
    for (int i = 0; i < 4; ++i) {
      const int32_t v = prueba::LeerPunto(motor.lector, 5, 1, 1);
      EXPECT_TRUE(v == -555 || v == 216) << i << ": " << v;
    }
    // Once it answers in time again, the replies it still owed free it within a few readings,
    // and none of them is taken for another register's.
    planta.FijarFalla(0, 5, Falla::Ninguna);
    // A read window missed on a loaded machine costs one more reading, never a wrong value.
    int32_t v = kSinLectura;
    for (int i = 0; i < 6 && v != 216; ++i) {
      v = prueba::LeerPunto(motor.lector, 5, 1, 1);
      EXPECT_TRUE(v == -555 || v == 216) << i << ": " << v;
    }
    EXPECT_EQ(v, 216);
    EXPECT_EQ(prueba::LeerPunto(motor.lector, 5, 1, 1), 216);
    Avisos();
  }
  // The operator is told what to change (once an hour per module).
  EXPECT_EQ(prueba::Contar(motor.controles.TextDebug,
                           "Respuesta tardia del modulo 5: aumente ventana_lectura"),
            1);
}

// The window goes on during a read; a write it asks meanwhile, as the write-back queue would,
// waits for the read's end instead of cutting into it.
TEST_F(Maestro, AWriteAskedDuringAReadGoesOutAfterItsReply) {
  planta.AgregarAnalogico(0, 5, 215);
  planta.AgregarControlador(0, 7, 50, 20);
  std::optional<int32_t> leido, eco;
  motor.maestro.Leer(5, 256, 1, [&](std::span<const int32_t> v, bool) { leido = v[0]; });
  ASSERT_TRUE(prueba::CorrerHasta(
      [&] { return motor.maestro.Linea(0).EstadoActual() == LineaModbus::Estado::Esperando; }));
  motor.maestro.Escribir(7, 769, 1, 42, [&](int32_t e) { eco = e; });
  EXPECT_EQ(motor.maestro.Linea(0).EnCola(), 1u);
  EXPECT_FALSE(eco.has_value());  // never inside the call
  ASSERT_TRUE(prueba::CorrerHasta([&] { return leido && eco; }));
  EXPECT_EQ(*leido, 215);
  EXPECT_EQ(*eco, 0x0100);
  EXPECT_EQ(planta.Registro(0, 7, 769), 42);
  auto tramas = planta.Tramas(0);
  ASSERT_EQ(tramas.size(), 2u);
  EXPECT_EQ(tramas[0][0], 5);
  EXPECT_EQ(tramas[1][0], 7);
}

TEST_F(Maestro, AWriteThatIsNotEchoedGivesTheSentinel) {
  planta.AgregarControlador(0, 7, 50, 20);
  planta.FijarFalla(0, 7, Falla::Excepcion);
  EXPECT_EQ(prueba::EscribirRegistro(motor.maestro, 7, 876, 1, 5), -555);
  EXPECT_EQ(prueba::EscribirRegistro(motor.maestro, 9, 876, 1, 5), -555);  // nobody there
  EXPECT_TRUE(Avisos().empty());
}

TEST_F(Maestro, AClosedLineFailsAtOnce) {
  linea0.Cerrar();
  EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 5, 256, 1), -555);
  EXPECT_EQ(motor.maestro.UltimoResultado(), ResultadoTransaccion::LineaCerrada);
  EXPECT_EQ(Avisos(), (std::vector<std::string>{"Lectura incorrecta Buffer no Corresponde 5"}));
}

class LecturaPorTipo : public prueba::PlantaEnLinea {};

// One point read against slave 5, with the fault asked of it for that many requests.
struct CasoLectura {
  const char* nombre;
  int16_t tipo;
  int16_t valor;
  uint16_t estado;
  Falla falla;
  int veces;
  int32_t esperado;
  int transacciones;
  std::vector<std::string> avisos;
};

TEST_F(LecturaPorTipo, RetryRulesByType) {
  const CasoLectura casos[] = {
      {"analog good, status 2", 1, 215, 2, Falla::Ninguna, 0, 215, 2, {}},
      {"analog -554 is a reading", 1, -554, 0, Falla::Ninguna, 0, -554, 2, {}},
      {"analog 1500 on both attempts",
       1,
       1500,
       0,
       Falla::Ninguna,
       0,
       -555,
       4,
       {"Lectura error o fuera de escala 5 = 1500"}},
      {"analog status 3 then a clean retry",
       1,
       215,
       0,
       Falla::Estado3,
       2,
       215,
       4,
       {"Lectura CRC incorrecta 5 = 215"}},
      {"code 0 reads like code 1", 0, 215, 1, Falla::Ninguna, 0, 215, 2, {}},
      {"code 100 reads like code 1", 100, 215, 1, Falla::Ninguna, 0, 215, 2, {}},
      {"digital failing twice",
       2,
       1,
       0,
       Falla::Silencio,
       -1,
       -555,
       2,
       {"Lectura incorrecta Buffer no Corresponde 255",
        "Lectura incorrecta modulo digital 255 = -555",
        "Lectura incorrecta Buffer no Corresponde 255"}},
      {"digital failing once",
       2,
       1,
       0,
       Falla::Silencio,
       1,
       1,
       2,
       {"Lectura incorrecta Buffer no Corresponde 255",
        "Lectura incorrecta modulo digital 255 = -555"}},
      {"analog without status", 3, 1999, 3, Falla::Ninguna, 0, 1999, 1, {}},
      // Last on its line: the slave owes its replies for a while after, and a read of another
      // register would fail meanwhile. A failed value asks no status: it may still be coming.
      {"analog silent",
       1,
       215,
       0,
       Falla::Silencio,
       -1,
       -555,
       2,
       {"Lectura incorrecta Buffer no Corresponde 5", "Lectura error o fuera de escala 5 = -555",
        "Lectura incorrecta Buffer no Corresponde 5"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Analog modules as slave 5 of line 0, the digital one as slave 5 of line 1 (address 255).
    const int linea = c.tipo == 2 ? 1 : 0;
    if (linea == 0)
      planta.AgregarAnalogico(0, 5, c.valor, c.estado);
    else
      planta.AgregarDigital(1, 5, c.valor);
    planta.FijarFalla(linea, 5, c.falla, c.veces);
    planta.OlvidarTramas();
    EXPECT_EQ(prueba::LeerPunto(motor.lector, linea == 0 ? 5 : 255, c.tipo, 1), c.esperado);
    EXPECT_EQ(planta.Pedidos(linea, 5), c.transacciones);
    EXPECT_EQ(Avisos(), c.avisos);
    planta.FijarFalla(linea, 5, Falla::Ninguna);
  }
}

// The same checks on the same values, with value and status in one request of count 2.
TEST_F(LecturaPorTipo, AGroupedReadingJudgesBothValuesAsIfReadApart) {
  motor.lector.FijarLecturaAgrupada(true);
  const CasoLectura casos[] = {
      {"good, status 2", 1, 215, 2, Falla::Ninguna, 0, 215, 1, {}},
      {"-554 is a reading", 1, -554, 0, Falla::Ninguna, 0, -554, 1, {}},
      {"1500 on both attempts",
       1,
       1500,
       0,
       Falla::Ninguna,
       0,
       -555,
       2,
       {"Lectura error o fuera de escala 5 = 1500"}},
      {"status 3 then a clean retry",
       1,
       215,
       0,
       Falla::Estado3,
       1,
       215,
       2,
       {"Lectura CRC incorrecta 5 = 215"}},
      {"silent",
       1,
       215,
       0,
       Falla::Silencio,
       -1,
       -555,
       2,
       {"Lectura incorrecta Buffer no Corresponde 5", "Lectura error o fuera de escala 5 = -555",
        "Lectura incorrecta Buffer no Corresponde 5"}},
      {"a device fault is no refusal of the run",
       1,
       215,
       0,
       Falla::Excepcion,
       1,
       215,
       2,
       {"Lectura incorrecta Buffer no Corresponde 5", "Lectura error o fuera de escala 5 = -555"}},
      {"out of range is limited and judged",
       1,
       215,
       0,
       Falla::FueraDeRango,
       1,
       215,
       2,
       {"Lectura fuera de escala 5 = 30000", "Lectura error o fuera de escala 5 = 30000"}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    planta.AgregarAnalogico(0, 5, c.valor, c.estado);
    planta.FijarFalla(0, 5, c.falla, c.veces);
    planta.OlvidarTramas();
    EXPECT_EQ(prueba::LeerPunto(motor.lector, 5, 1, 1), c.esperado);
    EXPECT_EQ(planta.Pedidos(0, 5), c.transacciones);
    for (const auto& trama : planta.Tramas(0)) EXPECT_EQ(trama, prueba::ConCrc({5, 3, 1, 0, 0, 2}));
    EXPECT_EQ(Avisos(), c.avisos);
    planta.FijarFalla(0, 5, Falla::Ninguna);
  }
  EXPECT_EQ(motor.controles.TextDebug, "");

  planta.AgregarAnalogico(0, 1, 215);
  planta.OlvidarTramas();
  EXPECT_EQ(prueba::LeerPunto(motor.lector, 1, 1, 1), 215);
  EXPECT_EQ(planta.Tramas(0),
            (std::vector<Bytes>{{0x01, 0x03, 0x01, 0x00, 0x00, 0x02, 0xC5, 0xF7}}));
  // Simulated points answer both registers as they would apart.
  motor.estado.ValorFalsoDesde = 100;
  EXPECT_EQ(prueba::LeerPunto(motor.lector, 120, 1, 1), 170);
  EXPECT_EQ(prueba::LeerPunto(motor.lector, 120, 3, 1), 170);
}

// A module that serves one register at a time is told once and read in two requests until the
// setting is applied again (at start or at a configuration save).
TEST_F(LecturaPorTipo, AModuleThatRefusesTheRunIsReadApartFromThenOn) {
  motor.registro.SoloEmergencia = true;  // only urgent entries reach the log
  motor.lector.FijarLecturaAgrupada(true);
  planta.AgregarAnalogico(0, 5, 215, 2);
  planta.AgregarAnalogico(1, 6, 180, 0);
  planta.SoloUnRegistro(0, 5);
  planta.SoloUnRegistro(1, 6);
  const Bytes agrupada = prueba::ConCrc({5, 3, 1, 0, 0, 2}),
              valor = prueba::ConCrc({5, 3, 1, 0, 0, 1}),
              estado = prueba::ConCrc({5, 3, 1, 1, 0, 1});
  EXPECT_EQ(prueba::LeerPunto(motor.lector, 5, 1, 1), 215);
  EXPECT_EQ(planta.Tramas(0), (std::vector<Bytes>{agrupada, valor, estado}));
  EXPECT_EQ(prueba::LeerPunto(motor.lector, 5, 1, 1), 215);
  EXPECT_EQ(planta.Tramas(0), (std::vector<Bytes>{agrupada, valor, estado, valor, estado}));
  EXPECT_EQ(prueba::LeerPunto(motor.lector, 256, 1, 1), 180);
  EXPECT_EQ(Avisos(), std::vector<std::string>{});
  EXPECT_EQ(prueba::Contar(motor.controles.TextDebug, "Modulo 5 no admite lectura agrupada"), 1);
  EXPECT_EQ(prueba::Contar(motor.controles.TextDebug, "Modulo 256 no admite lectura agrupada"), 1);

  planta.OlvidarTramas();
  motor.lector.FijarLecturaAgrupada(true);
  EXPECT_EQ(prueba::LeerPunto(motor.lector, 5, 1, 1), 215);
  EXPECT_EQ(planta.Tramas(0), (std::vector<Bytes>{agrupada, valor, estado}));
  EXPECT_EQ(prueba::Contar(motor.controles.TextDebug, "Modulo 5 no admite lectura agrupada"), 2);

  planta.OlvidarTramas();
  motor.lector.FijarLecturaAgrupada(false);
  EXPECT_EQ(prueba::LeerPunto(motor.lector, 5, 1, 1), 215);
  EXPECT_EQ(planta.Tramas(0), (std::vector<Bytes>{valor, estado}));
}

TEST_F(LecturaPorTipo, CodesAbove100ReadTheirOwnRegister) {
  planta.AgregarControlador(0, 7, 50, 20);
  planta.FijarRegistro(0, 7, 101, 77);
  EXPECT_EQ(prueba::LeerPunto(motor.lector, 7, 101, 1), 77);
  auto tramas = planta.Tramas(0);
  ASSERT_EQ(tramas.size(), 1u);
  EXPECT_EQ(tramas[0][3], 101);
}

}  // namespace
}  // namespace zunel
