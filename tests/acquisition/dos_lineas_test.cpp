// Both lines at once against the same plant read one point after the other: simplanta's
// slaves on two ptys, the engine on QSerialPort.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>

#include "tests/support/contar.h"
#include "tests/support/planta_en_linea.h"
#include "tests/support/sincrono.h"
#include "tests/support/tramas_prueba.h"

namespace zunel {
namespace {

using simplanta::Falla;
using Bytes = std::vector<uint8_t>;

// What a cycle leaves that anyone can see: the table, the statistics' count, the temperature
// line, the reconnection count, the icon and each line's reopenings.
struct Visto {
  std::vector<std::array<int16_t, 2>> puntos;  // Valor, Errores
  std::string lectura, temperaturas;
  int16_t reconexiones = 0, icono = 0;
  std::array<int, 2> reaperturas{};
  int guardados = 0;
  bool operator==(const Visto&) const = default;
};

void PrintTo(const Visto& v, std::ostream* os) {
  *os << v.lectura << " | " << v.temperaturas << " | reconexiones " << v.reconexiones << " icono "
      << v.icono << " reaperturas " << v.reaperturas[0] << "," << v.reaperturas[1] << " guardados "
      << v.guardados << " |";
  for (auto& p : v.puntos) *os << " " << p[0] << "/" << p[1];
}

// The text of the last entry of the event log that starts with `inicio`.
std::string UltimaEntrada(const std::string& registro, const std::string& inicio) {
  const size_t p = registro.rfind(inicio);
  if (p == std::string::npos) return "";
  return registro.substr(p, registro.find('\r', p) - p);
}

class DosLineas : public prueba::PlantaEnLinea {
 protected:
  Visto Ver() {
    Visto v;
    for (int i = 0; i < motor.tabla.NumLecturas; ++i)
      v.puntos.push_back({motor.tabla.Lecturas[i].Valor, motor.tabla.Lecturas[i].Errores});
    const auto& tiempo = motor.controles.TextTiempo;
    v.lectura = tiempo.substr(std::min(tiempo.size(), tiempo.find("Lectura :")));
    v.temperaturas = UltimaEntrada(motor.controles.TextDebug, "Temp :");
    v.reconexiones = motor.estado.Reconexiones;
    v.icono = motor.puertos.Estado.EstadoIconos;
    for (int l = 0; l < 2; ++l) v.reaperturas[l] = motor.diagnostico.Linea(l).aperturas;
    v.guardados = pasos.guardados;
    return v;
  }
};

struct Punto {
  int16_t direccion, tipo;
};

struct CasoPlanta {
  const char* nombre;
  std::function<void(simplanta::Planta&)> plantar;  // devices and faults, counted ones too
  std::vector<Punto> puntos;
  int16_t falsoDesde = 9999;
  bool noGenera = false;
  bool agrupada = false;
  bool linea1Cerrada = false;
  // The module panel's save, keeping the points, at the first window events of cycle 1.
  bool guardarEnCiclo = false;
  // Each slave is asked the same requests both ways; not so where a silent or late slave owes
  // replies, whose holds and expiries fall differently in the two timings.
  bool mismosPedidos = true;
};

const std::vector<Punto> kPuntos = {{1, 1},   {2, 2},   {3, 3},   {4, 101}, {251, 1},
                                    {252, 2}, {253, 3}, {254, 1}, {5, 1}};

void PlantaBuena(simplanta::Planta& p) {
  for (int l = 0; l < 2; ++l) {
    p.AgregarAnalogico(l, 1, static_cast<int16_t>(215 + l), 2);
    p.AgregarDigital(l, 2, 1);
    p.AgregarAnalogico(l, 3, static_cast<int16_t>(1999 - l));
    p.AgregarControlador(l, 4, 50, 50);
    p.FijarRegistro(l, 4, 101, static_cast<int16_t>(77 + l));
    p.AgregarAnalogico(l, 5, -12, 1);
  }
}

const CasoPlanta kCasos[] = {
    {"both lines good", PlantaBuena, kPuntos},
    {"both lines good, grouped", PlantaBuena, kPuntos, 9999, false, true},
    {"line 1 silent",
     [](simplanta::Planta& p) {
       PlantaBuena(p);
       for (int a = 1; a <= 5; ++a) p.FijarFalla(1, static_cast<uint8_t>(a), Falla::Silencio);
     },
     kPuntos, 9999, false, false, false, false, false},
    {"one slave failing, held",
     [](simplanta::Planta& p) {
       PlantaBuena(p);
       p.FijarFalla(0, 1, Falla::Silencio, 3);
       p.FijarFalla(1, 2, Falla::Excepcion, 1);
       p.FijarFalla(1, 4, Falla::Estado3, 2);
     },
     kPuntos, 9999, true, false, false, false, false},
    {"one slave failing, grouped",
     [](simplanta::Planta& p) {
       PlantaBuena(p);
       p.FijarFalla(0, 1, Falla::Silencio, 3);
       p.SoloUnRegistro(1, 1);
       p.FijarFalla(1, 4, Falla::FueraDeRango, 1);
     },
     kPuntos, 9999, false, true, false, false, false},
    {"line 1 closed", PlantaBuena, kPuntos, 9999, false, false, true},
    {"every point failing",
     [](simplanta::Planta& p) {
       PlantaBuena(p);
       for (int l = 0; l < 2; ++l)
         for (int a = 1; a <= 5; ++a) p.FijarFalla(l, static_cast<uint8_t>(a), Falla::Silencio);
     },
     {{1, 1}, {251, 2}},
     9999,
     false,
     false,
     false,
     false,
     false},
    {"simulated points mixed in",
     PlantaBuena,
     {{1, 1}, {300, 1}, {251, 1}, {2, 2}, {301, 2}, {0, 1}, {252, 2}, {302, 3}},
     300},
    {"a configuration save during a cycle", PlantaBuena, kPuntos, 9999, false, false, false, true},
    {"a slave answering late once, grouped",
     [](simplanta::Planta& p) {
       PlantaBuena(p);
       p.FijarFalla(0, 1, Falla::Lenta, 1);
       p.FijarFalla(1, 3, Falla::Lenta, 1);
     },
     kPuntos, 9999, false, true, false, false, false},
    // Every tenth module silent on each line, the two lines' silences at different places.
    {"silences misaligned",
     [](simplanta::Planta& p) {
       for (int l = 0; l < 2; ++l)
         for (uint8_t a = 1; a <= 20; ++a) {
           p.AgregarAnalogico(l, a, static_cast<int16_t>(100 + a + l));
           if (a % 10 == (l == 0 ? 3 : 8)) p.FijarFalla(l, a, Falla::Silencio);
         }
     },
     [] {
       std::vector<Punto> puntos;
       for (int16_t a = 1; a <= 20; ++a) {
         puntos.push_back({a, 1});
         puntos.push_back({static_cast<int16_t>(250 + a), 1});
       }
       return puntos;
     }(),
     9999, false, true, false, false, false},
};

// The same plant, read three cycles with the lines one after the other and then three with
// both at once, from the same start, leaves the same things after every cycle.
TEST_F(DosLineas, BothAtOnceLeaveWhatOneAfterTheOtherLeaves) {
  constexpr int kCiclos = 3;
  // Longer than any reply of the plant's, shorter than the default to keep the test short.
  constexpr std::chrono::milliseconds kVentanaTardia{150};
  for (const auto& c : kCasos) {
    SCOPED_TRACE(c.nombre);
    std::array<std::vector<Visto>, 2> vistos;
    std::array<std::vector<std::vector<Bytes>>, 2> pedidos;
    for (int modo = 0; modo < 2; ++modo) {
      // What the slaves of the case before still owed is forgotten: both ways start alike.
      motor.maestro.FijarVentanaTardia(kVentanaTardia);
      prueba::CorrerHasta([] { return false; },
                          LineaModbus::kVidaDeuda * kVentanaTardia + std::chrono::milliseconds(50));
      planta.OlvidarTramas();
      for (int l = 0; l < 2; ++l)
        for (int a = 1; a <= 5; ++a) {
          planta.FijarFalla(l, static_cast<uint8_t>(a), Falla::Ninguna);
          planta.SoloUnRegistro(l, static_cast<uint8_t>(a), false);
        }
      for (int l = 0; l < 2; ++l)
        for (int a = 6; a <= 20; ++a) planta.FijarFalla(l, static_cast<uint8_t>(a), Falla::Ninguna);
      c.plantar(planta);
      motor.tabla.NumLecturas = 0;
      for (const Punto& p : c.puntos) AgregarPunto(p.direccion, p.tipo);
      motor.estado.ValorFalsoDesde = c.falsoDesde;
      motor.estado.NoGeneraCRC = c.noGenera;
      motor.estado.Reconexiones = 0;
      motor.puertos.Estado.EstadoIconos = -1;
      motor.lector.FijarLecturaAgrupada(c.agrupada);
      motor.ciclo.LineasALaVez = modo == 1;
      motor.diagnostico.Reiniciar();
      motor.puertos.AbrirPuerto(0);
      motor.puertos.AbrirPuerto(1);
      if (c.linea1Cerrada) linea1.Cerrar();
      pasos.guardados = 0;
      for (int ciclo = 0; ciclo < kCiclos; ++ciclo) {
        motor.controles.TextDebug.clear();
        motor.ciclo.CicloLectura();
        if (c.guardarEnCiclo && ciclo == 0) {
          // The save comes while the first transaction is on the line.
          ASSERT_TRUE(prueba::CorrerHasta([&] { return motor.maestro.Linea(0).EnTransaccion(); }));
          for (int i = 0; i < motor.tabla.NumLecturas; ++i) {
            motor.tabla.Lecturas[i].Valor = 0;
            motor.tabla.Lecturas[i].Errores = 0;
          }
          motor.puertos.AbrirPuerto(0);
          motor.puertos.AbrirPuerto(1);
        }
        ASSERT_TRUE(prueba::CorrerHasta([&] { return !motor.estado.CicloEnCurso; }));
        vistos[modo].push_back(Ver());
      }
      for (int l = 0; l < 2; ++l) pedidos[modo].push_back(planta.Tramas(l));
      Avisos();
    }
    // A save in the middle of a cycle meets the two passes at different points: what it
    // rewrote shows in that cycle only. Each slave was still asked the same requests.
    const size_t desde = c.guardarEnCiclo ? 1 : 0;
    for (size_t ciclo = desde; ciclo < kCiclos; ++ciclo) {
      SCOPED_TRACE(ciclo);
      EXPECT_EQ(vistos[1][ciclo], vistos[0][ciclo]);
    }
    for (int l = 0; l < 2 && c.mismosPedidos; ++l) {
      auto a = pedidos[0][l], b = pedidos[1][l];
      std::stable_sort(a.begin(), a.end(), [](auto& x, auto& y) { return x[0] < y[0]; });
      std::stable_sort(b.begin(), b.end(), [](auto& x, auto& y) { return x[0] < y[0]; });
      EXPECT_EQ(b, a) << "line " << l;
    }
  }
}

// A write queued by a tick in the middle of the cycle goes out between two of its line's
// transactions: the cycle's readings all stay good, and the write is acknowledged.
TEST_F(DosLineas, AWriteQueuedDuringTheCycleGoesBetweenTwoTransactions) {
  PlantaBuena(planta);
  for (const Punto& p : kPuntos) AgregarPunto(p.direccion, p.tipo);
  motor.ciclo.LineasALaVez = true;
  std::optional<int32_t> eco;
  int escrituras = 0;
  pasos.alEscribir = [&] {
    if (escrituras++ > 0) return;
    motor.maestro.Escribir(254, 876, 1, 42, [&](int32_t e) { eco = e; });
  };
  motor.ciclo.CicloLectura();
  // A tick while a read is on line 1, as the window's timer gives one.
  ASSERT_TRUE(prueba::CorrerHasta(
      [&] { return motor.maestro.Linea(1).EstadoActual() == LineaModbus::Estado::Esperando; }));
  motor.ciclo.TickTimer1();
  ASSERT_TRUE(prueba::CorrerHasta([&] { return !motor.estado.CicloEnCurso && eco; }));
  EXPECT_EQ(escrituras, 1);
  EXPECT_EQ(*eco, 0x6C00);  // the echo's register low byte and count high byte
  EXPECT_EQ(planta.Registro(1, 4, 876), 42);
  for (int i = 0; i < motor.tabla.NumLecturas; ++i)
    EXPECT_EQ(motor.tabla.Lecturas[i].Errores, 0) << i;
  EXPECT_EQ(Avisos(), std::vector<std::string>{});
  // On line 1 the write stands between two whole reads.
  const auto tramas = planta.Tramas(1);
  const auto escrita =
      std::find_if(tramas.begin(), tramas.end(), [](auto& t) { return t[1] == 16; });
  ASSERT_NE(escrita, tramas.end());
  EXPECT_NE(escrita, tramas.begin());
  EXPECT_NE(escrita + 1, tramas.end());
  EXPECT_EQ(motor.controles.ProgresoValor, motor.tabla.NumLecturas - 1);
}

// The ending, while the first requests are on the lines, stops the pass there: nothing more
// goes on either line, and no persistence pass stores points never read.
TEST_F(DosLineas, ClosingDuringTheCycleEndsItAtOnce) {
  PlantaBuena(planta);
  for (const Punto& p : kPuntos) AgregarPunto(p.direccion, p.tipo);
  motor.ciclo.LineasALaVez = true;
  motor.ciclo.CicloLectura();
  ASSERT_TRUE(prueba::CorrerHasta([&] {
    return motor.maestro.Linea(0).EstadoActual() == LineaModbus::Estado::Esperando &&
           motor.maestro.Linea(1).EstadoActual() == LineaModbus::Estado::Esperando;
  }));
  motor.estado.Cerrando = true;
  motor.ciclo.Detener();
  // Once the ends it handed out have run, no alarm is left to send anything again.
  ASSERT_TRUE(prueba::CorrerHasta([&] { return reloj.Pendientes() == 0; }));
  for (int l = 0; l < 2; ++l) {
    EXPECT_EQ(motor.maestro.Linea(l).EstadoActual(), LineaModbus::Estado::Libre);
    EXPECT_EQ(motor.maestro.Linea(l).EnCola(), 0u);
  }
  // The two requests that were out reach the plant; nothing follows them.
  ASSERT_TRUE(
      prueba::CorrerHasta([&] { return planta.Tramas(0).size() + planta.Tramas(1).size() >= 2; }));
  EXPECT_EQ(planta.Tramas(0).size(), 1u);
  EXPECT_EQ(planta.Tramas(1).size(), 1u);
  EXPECT_EQ(pasos.guardados, 0);
  EXPECT_FALSE(motor.estado.CicloEnCurso);
}

}  // namespace
}  // namespace zunel
