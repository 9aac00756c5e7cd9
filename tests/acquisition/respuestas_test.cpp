// The master's read path fed with replies that no well-behaved slave sends.
#include <gtest/gtest.h>

#include <random>

#include "acquisition/lectura_punto.h"
#include "acquisition/modbus_maestro.h"
#include "tests/support/fakes.h"
#include "tests/support/linea_falsa.h"
#include "tests/support/tramas_prueba.h"

namespace zunel {
namespace {

using prueba::Bytes;
using prueba::ConCrc;
using prueba::operator+;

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
    reloj.maximoReal = std::chrono::microseconds(0);  // the line is no wire: no silence to keep
  }
  prueba::LineaFalsa l0, l1;
  ControlesAdquisicion controles;
  prueba::InterfazFalsa ui;
  prueba::RelojPrueba reloj;
  prueba::ProcesosFalsos procesos;
  EstadoCiclo estado;
  RegistroEventos registro{ui, reloj, controles.TextDebug, "/nonexistent/zunel.log"};
  DiagnosticoLineas diagnostico{reloj, registro};
  Puertos puertos{{&l0, &l1}, controles, ui, registro, procesos, "/opt/zunel"};
  MaestroModbus maestro{puertos, reloj, ui, estado, diagnostico};
  Bytes respuesta;

  int32_t Leer(Bytes r, int32_t direccion = 5) {
    l0.respuestas.push_back(std::move(r));
    puertos.Estado.YaAvisado = false;
    ui.mensajes.clear();
    return maestro.LeerRegistro(direccion, 256, 1, respuesta);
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

TEST_F(RespuestasPrueba, AfterAnUnansweredRequestOnlyAFrameAloneInItsWindowCounts) {
  const Bytes anterior = ConCrc({5, 3, 2, 0, 1}), propia = ConCrc({5, 3, 2, 0, 2});
  // With the line at rest, a whole frame ends the wait at once.
  l0.respuestas = {propia, anterior};
  EXPECT_EQ(maestro.LeerRegistro(5, 256, 1, respuesta), 2);
  l0.respuestas.clear();

  EXPECT_EQ(Leer({}), -555);
  // The reply the silent request was owed comes in front of this one's.
  l0.respuestas = {anterior, propia};
  EXPECT_EQ(maestro.LeerRegistro(5, 256, 1, respuesta), -555);
  EXPECT_EQ(maestro.UltimoResultado(), ResultadoTransaccion::Sobrante);
  EXPECT_EQ(Leer(propia), 2);
  EXPECT_EQ(Leer(propia), 2);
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
    EXPECT_EQ(maestro.EscribirRegistro(5, 876, 1, 9, respuesta), c.resultado);
    l0.respuestas.clear();
  }
}

TEST_F(RespuestasPrueba, StaleInputIsDroppedBeforeEachRequest) {
  int antes = l0.descartes;
  // An oversized reply: its unread rest must not become the next reply.
  Bytes larga = ConCrc({5, 3, 2, 0, 10}) + Bytes(50, 0x05);
  EXPECT_EQ(Leer(larga), 10);
  EXPECT_EQ(Leer(ConCrc({5, 3, 2, 0, 20})), 20);
  EXPECT_EQ(l0.descartes - antes, 2);
}

TEST_F(RespuestasPrueba, AddressesThatNoLineCanCarrySendNothing) {
  for (int32_t direccion : {0, -3, 501, 9000}) {
    SCOPED_TRACE(direccion);
    size_t escritos = l0.escritos.size() + l1.escritos.size();
    EXPECT_EQ(Leer({}, direccion), -555);
    EXPECT_EQ(maestro.EscribirRegistro(direccion, 876, 1, 5, respuesta), -555);
    EXPECT_EQ(l0.escritos.size() + l1.escritos.size(), escritos);
  }
  l1.respuestas.push_back(ConCrc({250, 3, 2, 0, 7}));
  EXPECT_EQ(maestro.LeerRegistro(500, 256, 1, respuesta), 7);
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
    int32_t v =
        (i % 2) ? maestro.LeerRegistro(5, 256, 1, respuesta) : lector.LeerPunto(5, tipo(azar), 1);
    ASSERT_TRUE(v == -555 || (v >= -30000 && v <= 30000)) << v;
    l0.respuestas.clear();
  }
}

}  // namespace
}  // namespace zunel
