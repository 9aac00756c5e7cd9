// The master's read path fed with replies that no well-behaved slave sends.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "acquisition/lectura_punto.h"
#include "acquisition/modbus_maestro.h"
#include "acquisition/tabla_puntos.h"
#include "tests/support/fakes.h"
#include "tests/support/linea_falsa.h"
#include "tests/support/reloj_falso.h"
#include "tests/support/tramas_prueba.h"

namespace zunel {
namespace {

using prueba::Bytes;
using prueba::ConCrc;
using prueba::operator+;
using namespace std::chrono_literals;

Bytes CrcDanado(Bytes trama) {
  trama = ConCrc(std::move(trama));
  trama[trama.size() - 2] ^= 0x10;
  return trama;
}

struct RespuestasPrueba : ::testing::Test {
  RespuestasPrueba() {
    controles.Textcom = {"/dev/pts/90", "/dev/pts/91"};
    puertos.AbrirPuerto(0);
    puertos.AbrirPuerto(1);
    estado.ValorFalsoDesde = 9999;
    puertos.Estado.AvisarCadaDesconexion = true;
  }
  // Fake time: a silent reply costs its whole window, and ventana_tardia holds a slave.
  prueba::RelojFalso reloj;  // first: it outlives every alarm of the lines
  prueba::LineaFalsa l0, l1;
  ControlesAdquisicion controles;
  prueba::InterfazFalsa ui;
  prueba::ProcesosFalsos procesos;
  EstadoCiclo estado;
  RegistroEventos registro{ui, reloj, controles.TextDebug, "/nonexistent/zunel.log"};
  DiagnosticoLineas diagnostico{reloj, registro};
  Puertos puertos{{&l0, &l1}, controles, ui, registro, procesos, "/opt/zunel"};
  MaestroModbus maestro{puertos, reloj, estado, diagnostico};

  int32_t Leer(Bytes r, int32_t direccion = 5) {
    l0.respuestas.push_back(std::move(r));
    puertos.Estado.YaAvisado = false;
    puertos.Estado.CuandoUltimoAviso.reset();  // every reading's text as a box
    ui.mensajes.clear();
    return LeerRegistro(direccion, 256);
  }
  int32_t LeerRegistro(int32_t direccion, int32_t registro) {
    std::optional<int32_t> valor;
    maestro.Leer(direccion, registro, 1, [&](std::span<const int32_t> v, bool) { valor = v[0]; });
    EXPECT_TRUE(reloj.CorrerHasta([&] { return valor.has_value(); }));
    return valor.value_or(kSinLectura);
  }
  int32_t EscribirRegistro(int32_t direccion, int32_t registro, int16_t valor) {
    std::optional<int32_t> eco;
    maestro.Escribir(direccion, registro, 1, valor, [&](int32_t e) { eco = e; });
    EXPECT_TRUE(reloj.CorrerHasta([&] { return eco.has_value(); }));
    return eco.value_or(kSinLectura);
  }
  int32_t LeerPunto(LectorPuntos& lector, int32_t tipo) {
    std::optional<int32_t> valor;
    lector.LeerPunto(5, tipo, 1, [&](int32_t v) { valor = v; });
    EXPECT_TRUE(reloj.CorrerHasta([&] { return valor.has_value(); }));
    return valor.value_or(kSinLectura);
  }
  std::string Mensaje() const {
    return ui.mensajes.empty() ? ""
                               : ui.mensajes[0].second.substr(0, ui.mensajes[0].second.find('\r'));
  }
};

constexpr const char* kBuffer = "Lectura incorrecta Buffer no Corresponde 5";

TEST_F(RespuestasPrueba, JudgesRepliesAsTheMasterMust) {
  struct Caso {
    const char* nombre;
    Bytes respuesta;
    int32_t valor;
    const char* mensaje;
  } casos[] = {
      {"good", ConCrc({5, 3, 2, 0x00, 0xD7}), 215, ""},
      {"FF FF", ConCrc({5, 3, 2, 0xFF, 0xFF}), -1, ""},
      {"75 31 over the top", ConCrc({5, 3, 2, 0x75, 0x31}), 30000,
       "Lectura fuera de escala 5 = 30000"},
      {"80 00 under the bottom", ConCrc({5, 3, 2, 0x80, 0x00}), -30000,
       "Lectura fuera de escala 5 = -30000"},
      {"-555 from the device", ConCrc({5, 3, 2, 0xFD, 0xD5}), -555, ""},
      {"wrong CRC", CrcDanado({5, 3, 2, 0x03, 0x09}), -555, kBuffer},
      {"no CRC", {5, 3, 2, 0x03, 0x09}, -555, kBuffer},
      {"byte count of two registers", ConCrc({5, 3, 4, 0x03, 0x09, 0, 0}), -555, kBuffer},
      {"exception", ConCrc({5, 0x83, 2}), -555, kBuffer},
      {"exception with a wrong CRC", CrcDanado({5, 0x83, 2}), -555, kBuffer},
      {"other slave", ConCrc({6, 3, 2, 0, 1}), -555, kBuffer},
      {"silent", {}, -555, kBuffer},
      {"echo but four bytes", {5, 3, 2, 0}, -555, kBuffer},
      {"echo but two bytes", {5, 3}, -555, kBuffer},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    EXPECT_EQ(Leer(c.respuesta), c.valor);
    EXPECT_EQ(Mensaje(), c.mensaje);
  }
}

// Slave 5 left a read of register 256 unanswered: whatever frame of its own comes later is a
// reply to that read, never the value of another register or another slave.
TEST_F(RespuestasPrueba, AfterAnUnansweredRequestALateFrameOfItsSlaveIsNeverTakenForAnother) {
  const Bytes tardia = ConCrc({5, 3, 2, 0, 1}), de6 = ConCrc({6, 3, 2, 0, 3});
  const Bytes ruido = {0xFF, 0x00, 0xFF};
  struct Caso {
    const char* nombre;
    int32_t direccion;
    Bytes respuesta;
    int32_t valor;
    uint64_t tardios, ruido;
  } casos[] = {
      {"in front of another slave's reply", 6, tardia + de6, 3, 7, 0},
      {"after another slave's reply", 6, de6 + tardia, 3, 7, 0},
      {"noise is no late reply", 6, de6 + ruido, 3, 0, 3},
      // Either copy of the same request holds that register's value.
      {"the same request again", 5, tardia, 1, 0, 0},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    reloj.Avanzar(2s);  // nothing owed from the case before
    diagnostico.Reiniciar();
    EXPECT_EQ(Leer({}), -555);
    l0.respuestas = {c.respuesta};
    EXPECT_EQ(LeerRegistro(c.direccion, 256), c.valor);
    EXPECT_EQ(diagnostico.Modulo(5).bytesTardios, c.tardios);
    EXPECT_EQ(diagnostico.Linea(0).bytesRuido, c.ruido);
    EXPECT_EQ(diagnostico.Modulo(6).bytesTardios, 0u);
  }
}

// After a read of register 256 that slave 5 left unanswered, only that same read may go to it
// until its late reply is in or ventana_tardia has passed since; other slaves go on.
TEST_F(RespuestasPrueba, AfterAnUnansweredRequestItsSlaveIsAskedNothingElseUntilItAnswers) {
  using std::chrono::milliseconds;
  const milliseconds kHastaVentanaTardia =
      LineaModbus::kVentanaTardia - MaestroModbus::kVentanaLectura;
  const Bytes tardia = ConCrc({5, 3, 2, 0, 1});
  struct Caso {
    const char* nombre;
    int32_t direccion, registro;
    Bytes respuesta;
    int32_t valor;
    size_t trozos;          // the late reply, in so many pieces from 100 ms after the read's end
    milliseconds retenida;  // from that end to the next request
    uint64_t tardios;
  } casos[] = {
      {"another slave", 6, 256, ConCrc({6, 3, 2, 0, 3}), 3, 0, 0ms, 0},
      {"the same read again", 5, 256, tardia, 1, 0, 0ms, 0},
      {"another register, once it answered", 5, 257, ConCrc({5, 3, 2, 0, 2}), 2, 1, 100ms, 7},
      // Between two transactions, as on a real line, the bytes come as they are sent.
      {"another register, once it answered in pieces", 5, 257, ConCrc({5, 3, 2, 0, 2}), 2, 2, 101ms,
       7},
      // Still owing, the slave may be sending the earlier reply: its frame is taken for that
      // one's and this read fails, rather than store a shifted value.
      {"another register, once ventana_tardia passed", 5, 257, ConCrc({5, 3, 2, 0, 2}), kSinLectura,
       0, kHastaVentanaTardia, 7},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    reloj.Avanzar(2s);  // nothing owed from the case before
    diagnostico.Reiniciar();
    EXPECT_EQ(Leer({}), -555);
    const auto fin = reloj.Ahora();
    for (size_t t = 0; t < c.trozos; ++t) {
      const size_t desde = tardia.size() * t / c.trozos, hasta = tardia.size() * (t + 1) / c.trozos;
      reloj.Programar(fin + 100ms + milliseconds(t),
                      [this, trozo = Bytes(tardia.begin() + desde, tardia.begin() + hasta)] {
                        l0.disponible.insert(l0.disponible.end(), trozo.begin(), trozo.end());
                        l0.aviso();
                      });
    }
    l0.respuestas = {c.respuesta};
    const size_t escritos = l0.escritos.size();
    std::optional<int32_t> valor;
    maestro.Leer(c.direccion, c.registro, 1,
                 [&](std::span<const int32_t> v, bool) { valor = v[0]; });
    ASSERT_TRUE(reloj.CorrerHasta([&] { return l0.escritos.size() > escritos; }));
    // Past the silence between two frames, a few milliseconds at most.
    EXPECT_GE(reloj.Ahora() - fin, c.retenida);
    EXPECT_LT(reloj.Ahora() - fin, c.retenida + 5ms);
    ASSERT_TRUE(reloj.CorrerHasta([&] { return valor.has_value(); }));
    EXPECT_EQ(*valor, c.valor);
    EXPECT_EQ(diagnostico.Modulo(5).bytesTardios, c.tardios);
    EXPECT_EQ(diagnostico.Linea(0).bytesRuido, 0u);
  }
}

TEST_F(RespuestasPrueba, AWriteCountsOnlyWhenItsEchoIsWhole) {
  struct Caso {
    const char* nombre;
    Bytes respuesta;
    int32_t resultado;
  } casos[] = {
      {"echo", ConCrc({5, 16, 3, 0x6C, 0, 1}), 0x6C00},
      {"echo of another register", ConCrc({5, 16, 3, 0x01, 0, 1}), -555},
      {"echo of another count", ConCrc({5, 16, 3, 0x6C, 0, 2}), -555},
      {"echo with a wrong CRC", CrcDanado({5, 16, 3, 0x6C, 0, 1}), -555},
      {"exception", ConCrc({5, 0x90, 2}), -555},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    l0.respuestas = {c.respuesta};
    EXPECT_EQ(EscribirRegistro(5, 876, 9), c.resultado);
    l0.respuestas.clear();
  }
}

TEST_F(RespuestasPrueba, StaleInputIsDroppedBeforeEachRequest) {
  int antes = l0.descartes;
  // An oversized reply: its rest is no part of it, nor of the next reply. Slave 5 owes
  // nothing, so the rest is noise, though it looks like its address.
  Bytes larga = ConCrc({5, 3, 2, 0, 10}) + Bytes(50, 0x05);
  EXPECT_EQ(Leer(larga), 10);
  EXPECT_EQ(Leer(ConCrc({5, 3, 2, 0, 20})), 20);
  EXPECT_EQ(l0.descartes - antes, 2);
  EXPECT_EQ(diagnostico.Linea(0).bytesRuido, 50u);
  EXPECT_EQ(diagnostico.Modulo(5).bytesTardios, 0u);
}

TEST_F(RespuestasPrueba, AddressesThatNoLineCanCarrySendNothing) {
  for (int32_t direccion : {0, -3, 501, 9000}) {
    SCOPED_TRACE(direccion);
    size_t escritos = l0.escritos.size() + l1.escritos.size();
    EXPECT_EQ(Leer({}, direccion), -555);
    EXPECT_EQ(EscribirRegistro(direccion, 876, 5), -555);
    EXPECT_EQ(l0.escritos.size() + l1.escritos.size(), escritos);
  }
  l1.respuestas.push_back(ConCrc({250, 3, 2, 0, 7}));
  EXPECT_EQ(LeerRegistro(500, 256), 7);
  EXPECT_EQ(l1.escritos.back()[0], 250);
}

TEST_F(RespuestasPrueba, RandomTruncatedAndOversizedRepliesNeverBreakTheReadPath) {
  LectorPuntos lector{maestro, puertos, diagnostico, registro};
  std::mt19937 azar(20261218);
  std::uniform_int_distribution<int> byte(0, 255), largo(0, 300), tipo(0, 5);
  const Bytes buena = ConCrc({5, 3, 2, 0x00, 0xD7});
  for (int i = 0; i < 5000; ++i) {
    Bytes r;
    switch (i % 4) {
      case 0:  // random bytes
        r.resize(largo(azar));
        for (auto& b : r) b = static_cast<uint8_t>(byte(azar));
        break;
      case 1:  // a truncated good reply
        r.assign(buena.begin(), buena.begin() + (i / 4) % buena.size());
        break;
      case 2:  // echo with random payload of random length
        r = {5, 3};
        r.resize(2 + largo(azar));
        for (size_t k = 2; k < r.size(); ++k) r[k] = static_cast<uint8_t>(byte(azar));
        break;
      default:  // exception or other slave
        r = {static_cast<uint8_t>(byte(azar)), static_cast<uint8_t>(byte(azar) | 0x80), 2};
    }
    l0.respuestas.push_back(r);
    l0.respuestas.push_back(r);
    const int32_t v = (i % 2) ? LeerRegistro(5, 256) : LeerPunto(lector, tipo(azar));
    ASSERT_TRUE(v == -555 || (v >= -30000 && v <= 30000)) << v;
    l0.respuestas.clear();
  }
  EXPECT_GE(l0.escritos.size(), 5000u);
}

}  // namespace
}  // namespace zunel
