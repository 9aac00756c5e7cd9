// The diagnostics counters and the frame monitor against simulated slaves over real ptys.
#include <gtest/gtest.h>

#include "tests/support/contar.h"
#include "tests/support/planta_en_linea.h"
#include "tests/support/sincrono.h"

namespace zunel {
namespace {

using simplanta::Falla;
using namespace std::chrono_literals;

// The counters a fault may move, in one comparable row.
struct Conteo {
  // The order of these fields is a contract: De() fills them by position, and so do the expected
  // rows in the tests. All share one type, so two swapped fields would still compile and move a
  // count to the wrong name.
  uint64_t pedidos, buenas, sinRespuesta, corta, crcOCuenta, otroEsclavoOFuncion, excepciones,
      bytesTardios;
  bool operator==(const Conteo&) const = default;
};

// GoogleTest prints a failed comparison through this operator, so a mismatch shows each counter by
// name instead of raw bytes.
std::ostream& operator<<(std::ostream& o, const Conteo& c) {
  return o << "{pedidos " << c.pedidos << ", buenas " << c.buenas << ", sin respuesta "
           << c.sinRespuesta << ", corta " << c.corta << ", crc/cuenta " << c.crcOCuenta
           << ", otro " << c.otroEsclavoOFuncion << ", excepciones " << c.excepciones
           << ", tardios " << c.bytesTardios << "}";
}

// Leaves out the fields that are not plain counts, such as times and the exception code; the tests
// check those one by one.
Conteo De(const DiagnosticoModulo& m) {
  return {m.pedidos,     m.buenas,      m.sinRespuesta,
          m.corta,       m.crcOCuenta,  m.otroEsclavoOFuncion,
          m.excepciones, m.bytesTardios};
}

class Diagnostico : public prueba::PlantaEnLinea {
 protected:
  // Refers to the engine's own diagnostics, so a reading made through motor shows here at once.
  DiagnosticoLineas& diag = motor.diagnostico;
  int Contar(const std::string& texto) const {
    return prueba::Contar(motor.controles.TextDebug, texto);
  }
};

// Each case makes one faulty request to module 5 and then a good one to module 6, which shows both
// that the right counter moved and that the fault did not spill into the next transaction.
TEST_F(Diagnostico, EachFaultMovesItsOwnCounter) {
  // A late reply is counted on module 5, whose reply it is (7 bytes), when it comes; only then
  // is module 6 read.
  struct Caso {
    Falla falla;
    Conteo modulo5;
    int codigo;
  } casos[] = {
      {Falla::Ninguna, {1, 1, 0, 0, 0, 0, 0, 0}, -1},
      {Falla::Silencio, {1, 0, 1, 0, 0, 0, 0, 0}, -1},
      {Falla::CrcMalo, {1, 0, 0, 0, 1, 0, 0, 0}, -1},
      {Falla::CuentaMala, {1, 0, 0, 0, 1, 0, 0, 0}, -1},
      {Falla::OtraDireccion, {1, 0, 0, 0, 0, 1, 0, 0}, -1},
      {Falla::Excepcion, {1, 0, 0, 0, 0, 0, 1, 0}, 4},
      {Falla::Tarde, {1, 0, 1, 0, 0, 0, 0, 7}, -1},
      {Falla::Lenta, {1, 0, 1, 0, 0, 0, 0, 7}, -1},
  };
  planta.AgregarAnalogico(0, 5, 215);
  planta.AgregarAnalogico(0, 6, 216);
  for (const auto& c : casos) {
    SCOPED_TRACE(static_cast<int>(c.falla));
    // The expected rows are totals from zero, so the counts of the case before must go. The hourly
    // limit on the late reply warning outlives this reset, as the single warning expected at the
    // end shows.
    diag.Reiniciar();
    // The last argument limits the fault to one request.
    planta.FijarFalla(0, 5, c.falla, 1);
    prueba::LeerRegistro(motor.maestro, 5, 256, 1);
    // Only Tarde and Lenta have something to wait for: their 7 bytes arrive after the read has
    // already failed. The result is not checked here because the comparison of the same row below
    // reports a timeout with both sets of counts.
    prueba::CorrerHasta([&] { return De(diag.Modulo(5)) == c.modulo5; }, 1s);
    EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 6, 256, 1), 216);
    EXPECT_EQ(De(diag.Modulo(5)), c.modulo5);
    // Late bytes whose module is known must not also be counted as noise of the line.
    EXPECT_EQ(diag.Linea(0).bytesRuido, 0u);
    EXPECT_EQ(diag.Modulo(5).codigoExcepcion, c.codigo);
    EXPECT_EQ(De(diag.Modulo(6)), (Conteo{1, 1, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(diag.Direcciones(), (std::vector<int32_t>{5, 6}));
  }
  // Told once, though it came twice within the hour.
  EXPECT_EQ(Contar("Respuesta tardia del modulo 5: aumente ventana_lectura"), 1);
}

TEST_F(Diagnostico, ALongerWindowTakesTheSlowReplyAndFindsNothingLate) {
  planta.AgregarAnalogico(0, 5, 215);
  // Without a count the fault stays, so all three reads below meet the slow reply.
  planta.FijarFalla(0, 5, Falla::Lenta);
  // Must come before the reads: with the default window the same fault ends as no reply plus 7
  // late bytes, as in the test above.
  motor.maestro.FijarVentanas(150ms, 170ms);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 5, 256, 1), 215);
  EXPECT_EQ(De(diag.Modulo(5)), (Conteo{3, 3, 0, 0, 0, 0, 0, 0}));
  // The reply time is the slave's delay, well past the 70 ms of the default window.
  EXPECT_GE(diag.Modulo(5).tiempoMaximoUs, 100000);
  EXPECT_EQ(Contar("Respuesta tardia"), 0);
}

TEST_F(Diagnostico, ModulesLinesAndPointsAreTracedWhereTheyHappen) {
  // Line index 1 starts at address 250, so slave 3 there is module 253.
  planta.AgregarAnalogico(1, 3, 99, 2);
  // Addresses from 400 up are simulated, which is why reading 420 below adds no request and no
  // module.
  motor.estado.ValorFalsoDesde = 400;
  EXPECT_EQ(prueba::LeerPunto(motor.lector, 253, 1, 1), 99);
  EXPECT_EQ(prueba::LeerPunto(motor.lector, 253, 2, 1), -555);  // no digital register: exception 2
  EXPECT_EQ(prueba::LeerPunto(motor.lector, 420, 1, 1), 470);   // simulated: no line, no row
  const DiagnosticoModulo& m = diag.Modulo(253);
  EXPECT_EQ(diag.Direcciones(), (std::vector<int32_t>{253}));
  EXPECT_EQ(m.linea, 1);
  EXPECT_EQ(m.esclavo, 3);
  EXPECT_EQ(m.numTipos, 2);
  EXPECT_EQ(m.tipos[0], 1);
  EXPECT_EQ(m.tipos[1], 2);
  // The last value follows the failed read, while hayBuena still remembers the earlier good one.
  EXPECT_EQ(m.ultimoValor, -555);
  // The first point takes two good requests and the failed one two exceptions: 2 + 2 = 4.
  EXPECT_EQ(De(m), (Conteo{4, 2, 0, 0, 0, 0, 2, 0}));
  EXPECT_EQ(m.codigoExcepcion, 2);
  EXPECT_TRUE(m.hayBuena);
  EXPECT_GT(m.tiempoMaximoUs, 0);
  EXPECT_LE(m.tiempoMaximoUs, 70000);
  // Exceptions are timed too, since they are replies; counting good ones alone would give 2.
  EXPECT_EQ(m.respuestasMedidas, 4u);
  EXPECT_LE(m.tiempoSumaUs, 4 * m.tiempoMaximoUs);

  const CargaLinea carga = diag.Carga(1, reloj.Ahora());
  EXPECT_GT(carga.transaccionesPorSegundo, 0);
  // Four requests of 8 bytes, two replies of 7 and two exceptions of 5.
  uint64_t bytes = 0;
  // Adding up all the slots keeps the check independent of which of them the traffic fell into.
  // The total is 32 + 14 + 10 = 56 bytes.
  for (const auto& s : diag.Linea(1).minuto) bytes += s.bytes;
  EXPECT_EQ(bytes, 4u * 8 + 2 * 7 + 2 * 5);
  EXPECT_EQ(diag.Linea(1).transacciones, 4u);
  EXPECT_GT(carga.ocupacion, 0);
  EXPECT_LE(carga.ocupacion, 1);
  EXPECT_EQ(diag.Carga(0, reloj.Ahora()).transaccionesPorSegundo, 0);

  // Opening: the first open is no reopen; a failed one says why.
  EXPECT_EQ(diag.Linea(0).reaperturas, 0);
  motor.puertos.ReabrirPuerto(0);
  EXPECT_EQ(diag.Linea(0).reaperturas, 1);
  motor.controles.Textcom[1] = "/dev/no-such-adapter";
  motor.puertos.AbrirPuerto(1);
  // The attempt counts as a reopening even though the device could not be opened.
  EXPECT_EQ(diag.Linea(1).reaperturas, 1);
  EXPECT_NE(diag.Linea(1).ultimoErrorApertura.find("/dev/no-such-adapter"), std::string::npos);

  diag.Reiniciar();
  EXPECT_TRUE(diag.Direcciones().empty());
  EXPECT_EQ(diag.Linea(1).reaperturas, 0);
  EXPECT_FALSE(diag.Linea(1).ultimoErrorApertura.empty());  // a state, not a counter
}

TEST_F(Diagnostico, TheMonitorNotesEveryFrameWithItsVerdict) {
  planta.AgregarAnalogico(0, 5, 215);
  planta.AgregarAnalogico(0, 6, 216);
  prueba::LeerRegistro(motor.maestro, 5, 256, 1);
  EXPECT_EQ(diag.monitor.Cantidad(), 0u);  // off by default

  diag.monitor.Activar(true);
  // Tarde goes last so that its reply is still owed when the loop ends; the wait below then places
  // it before module 6's request.
  for (Falla f : {Falla::Ninguna, Falla::CrcMalo, Falla::Excepcion, Falla::OtraDireccion,
                  Falla::Silencio, Falla::Tarde}) {
    planta.FijarFalla(0, 5, f, 1);
    prueba::LeerRegistro(motor.maestro, 5, 256, 1);
  }
  prueba::CorrerHasta([&] { return diag.Modulo(5).bytesTardios >= 7; }, 1s);
  prueba::LeerRegistro(motor.maestro, 6, 256, 1);
  std::vector<std::string> vistos;
  // Index 0 is the oldest frame. Six faulted reads give 12 entries, the late reply one and module
  // 6 two, 15 in all.
  for (size_t i = 0; i < diag.monitor.Cantidad(); ++i) {
    const Trama& t = diag.monitor.Ver(i);
    vistos.push_back(std::to_string(t.direccion) + (t.sentido == Sentido::Pedido ? " > " : " < ") +
                     TextoVeredicto(t.veredicto, t.codigo));
  }
  EXPECT_EQ(vistos, (std::vector<std::string>{"5 > ", "5 < correcta", "5 > ", "5 < CRC", "5 > ",
                                              "5 < excepcion 4", "5 > ", "5 < otro esclavo", "5 > ",
                                              "5 < sin respuesta", "5 > ", "5 < sin respuesta",
                                              "5 < tardia", "6 > ", "6 < correcta"}));
  // The saved form: ms since start, line, direction, module, bytes, verdict.
  auto SinMs = [](const Trama& t) { return LineaTrama(t).substr(LineaTrama(t).find('\t')); };
  // Line index 0 is written as 1. In the request, 01 00 is register 256 and 00 01 the count; in
  // the reply below, 00 D7 is 215.
  EXPECT_EQ(SinMs(diag.monitor.Ver(0)), "\t1\t->\t5\t05 03 01 00 00 01 84 72\t");
  EXPECT_EQ(SinMs(diag.monitor.Ver(1)), "\t1\t<-\t5\t05 03 02 00 D7 09 DA\tcorrecta");
  EXPECT_LE(diag.monitor.Ver(0).ms, diag.monitor.Ver(1).ms);
}

TEST(MonitorTramas, KeepsTheLastFramesAndCostsNothingOff) {
  prueba::RelojPrueba reloj;
  MonitorTramas monitor(reloj);
  const std::vector<uint8_t> corta{1, 2, 3};
  const auto ahora = reloj.Ahora();
  monitor.Anotar(ahora, 0, Sentido::Pedido, 1, corta, Veredicto::Ninguno);
  EXPECT_EQ(monitor.Cantidad(), 0u);

  monitor.Activar(true);
  // Three more than fit, so frames 0 to 2 are overwritten and index 0 then holds frame 3.
  const size_t total = MonitorTramas::kCapacidad + 3;
  for (size_t i = 0; i < total; ++i)
    monitor.Anotar(ahora + std::chrono::milliseconds(i), 1, Sentido::Respuesta,
                   static_cast<int16_t>(i % 500), corta, Veredicto::Correcta);
  EXPECT_EQ(monitor.Cantidad(), MonitorTramas::kCapacidad);
  EXPECT_EQ(monitor.Anotadas(), total);
  EXPECT_EQ(monitor.Ver(1).ms - monitor.Ver(0).ms, 1);
  EXPECT_EQ(monitor.Ver(0).direccion, 3);  // the three oldest are gone
  EXPECT_EQ(monitor.Ver(MonitorTramas::kCapacidad - 1).direccion, (total - 1) % 500);

  // A frame longer than any RTU frame keeps its first 256 bytes.
  std::vector<uint8_t> larga(300, 0xAB);
  monitor.Anotar(ahora, 0, Sentido::Respuesta, 7, larga, Veredicto::Sobrante);
  EXPECT_EQ(monitor.Ver(MonitorTramas::kCapacidad - 1).largo, 256);

  // Off keeps what it holds; on again starts empty.
  monitor.Activar(false);
  monitor.Anotar(ahora, 0, Sentido::Pedido, 1, corta, Veredicto::Ninguno);
  // Still the long frame of module 7: the one noted while off was dropped.
  EXPECT_EQ(monitor.Ver(MonitorTramas::kCapacidad - 1).direccion, 7);
  monitor.Activar(true);
  EXPECT_EQ(monitor.Cantidad(), 0u);
}

TEST(DiagnosticoLineas, LateRepliesAndNoiseAreToldOnceAnHourEach) {
  prueba::InterfazFalsa ui;
  prueba::RelojPrueba reloj;
  std::string textDebug;
  RegistroEventos registro(ui, reloj, textDebug, "/nonexistent/zunel.log");
  DiagnosticoLineas diag(reloj, registro);
  const std::vector<uint8_t> tarde{5, 3, 2, 0, 1, 0, 0};
  const auto t0 = reloj.Ahora();
  // Module 0 is noise: the line's, never a module's.
  struct Paso {
    int linea;
    int32_t modulo;
    // Minutes from t0, not from the step before, so the steps must stay in rising order.
    int minuto;
    const char* texto;
    int avisos;  // of that text so far
  } pasos[] = {
      {0, 5, 0, "Respuesta tardia del modulo 5: aumente", 1},
      {0, 5, 30, "Respuesta tardia del modulo 5: aumente", 1},
      {0, 7, 31, "Respuesta tardia del modulo 7: aumente", 1},
      {0, 5, 59, "Respuesta tardia del modulo 5: aumente", 1},
      {0, 5, 61, "Respuesta tardia del modulo 5: aumente", 2},
      {1, 255, 62, "Respuesta tardia del modulo 255: aumente", 1},
      {0, 0, 63, "Ruido en la linea 1: 7 bytes", 1},
      {0, 0, 90, "Ruido en la linea 1: 7 bytes", 1},
      {1, 0, 91, "Ruido en la linea 2: 7 bytes", 1},
      {0, 0, 124, "Ruido en la linea 1: 7 bytes", 2},
  };
  for (const auto& p : pasos) {
    SCOPED_TRACE(p.minuto);
    // The time is passed in, so hours go by without waiting. Module 5 is told at 0, quiet at 30
    // and 59, and told again at 61: the hour runs from the last warning given, not from the last
    // late reply. Module 7 and each line's noise keep hours of their own.
    diag.Tardios(p.linea, p.modulo, tarde, t0 + std::chrono::minutes(p.minuto));
    EXPECT_EQ(prueba::Contar(textDebug, p.texto), p.avisos);
  }
  // All four late replies count, though only two were told: the limit holds back the warning, not
  // the counter.
  EXPECT_EQ(diag.Modulo(5).bytesTardios, 4u * 7);
  EXPECT_EQ(diag.Modulo(255).bytesTardios, 7u);
  EXPECT_EQ(diag.Linea(0).bytesRuido, 3u * 7);
  EXPECT_EQ(diag.Linea(1).bytesRuido, 7u);
  EXPECT_EQ(diag.Modulo(0).bytesTardios, 0u);
}

}  // namespace
}  // namespace zunel
