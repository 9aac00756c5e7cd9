// The engine on lines through Ethernet gateways, on real loopback sockets: against a Modbus TCP
// slave built on libmodbus, which shares no code with ours, and against simplanta serving its
// lines as Modbus TCP and as RTU over TCP.
#include <gtest/gtest.h>

#include "acquisition/motor_adquisicion.h"
#include "programs/lineas_pravik.h"
#include "tests/support/carpeta_temporal.h"
#include "tests/support/contar.h"
#include "tests/support/fakes.h"
#include "tests/support/pasos_contados.h"
#include "tests/support/reloj_falso.h"
#include "tests/support/servidor_libmodbus.h"
#include "tests/support/sincrono.h"
#include "tools/simplanta/planta.h"
#include "tools/simplanta/simulador.h"

namespace zunel {
namespace {

using namespace std::chrono_literals;
using prueba::ServidorLibmodbus;
using simplanta::Falla;
using simplanta::Transporte;

// The engine as pravik fits it: eight lines, each a serial device or a gateway.
struct MotorEnRed {
  MotorEnRed() {
    motor.estado.ValorFalsoDesde = 9999;
    motor.puertos.Estado.EstadoIconos = -1;
    motor.puertos.Estado.AvisarCadaDesconexion = true;
    ui.alMostrar = [this] {
      motor.puertos.Estado.YaAvisado = false;
      motor.puertos.Estado.CuandoUltimoAviso.reset();
    };
  }
  void Linea(int linea, const std::string& texto) {
    motor.controles.Textcom[linea] = texto;
    motor.puertos.AbrirPuerto(linea);
  }
  void Punto(int16_t direccion, int16_t tipo = 1) {
    motor.tabla.Lecturas[motor.tabla.NumLecturas++] = Lectura{direccion, tipo, 0, 0, ""};
  }
  int32_t Valor(int i) const { return motor.tabla.Lecturas[i].Valor; }
  std::vector<std::string> Avisos() {
    std::vector<std::string> textos;
    for (auto& [titulo, texto] : ui.mensajes) textos.push_back(texto.substr(0, texto.find('\r')));
    ui.mensajes.clear();
    return textos;
  }

  prueba::RelojPrueba reloj;
  // The gateways' connect deadlines and reconnection pauses run on a clock of their own that the
  // test moves, a plant's cycle at a time.
  prueba::RelojFalso relojRed;
  LineasPravik lineas{relojRed};
  prueba::InterfazFalsa ui;
  prueba::ProcesosFalsos procesos;
  prueba::PasosContados pasos;
  prueba::CarpetaTemporal carpeta;
  MotorAdquisicion motor{lineas.Punteros(), ui, reloj, procesos, pasos, carpeta.Ruta()};
};

class ContraLibmodbus : public ::testing::Test, public MotorEnRed {
 protected:
  void SetUp() override {
    for (ServidorLibmodbus* s : {&servidor, &otro}) {
      ASSERT_TRUE(s->Iniciar()) << s->Error();
      for (uint8_t u : {1, 2, 3}) s->AgregarUnidad(u);
    }
    servidor.FijarRegistro(1, 256, 215);
    servidor.FijarRegistro(2, 256, static_cast<uint16_t>(-35));
    otro.FijarRegistro(3, 256, 80);
  }
  static std::string Direccion(const ServidorLibmodbus& s) {
    return "tcp://127.0.0.1:" + std::to_string(s.Puerto());
  }

  // Each gateway serves one connection: one for each line.
  ServidorLibmodbus servidor, otro;
};

TEST_F(ContraLibmodbus, ReadingsAreStoredAsFromASerialPlantAndWritesReachTheirRegisters) {
  // The gateway on line 1, and on line 3, whose addresses start at 501.
  Linea(0, Direccion(servidor));
  Linea(2, Direccion(otro));
  for (int16_t d : {1, 2, 503}) Punto(d);
  prueba::CorrerCiclo(motor);
  EXPECT_EQ(Valor(0), 215);
  EXPECT_EQ(Valor(1), -35);
  EXPECT_EQ(Valor(2), 80);
  EXPECT_TRUE(Avisos().empty());
  EXPECT_EQ(prueba::EscribirRegistro(motor.maestro, 502, 876, 1, -12), 0x6C00);
  EXPECT_EQ(otro.Registro(2, 876), static_cast<uint16_t>(-12));
  EXPECT_EQ(motor.puertos.Linea(0).Tipo(), TipoLinea::ModbusTcp);
  EXPECT_EQ(motor.diagnostico.Linea(0).bytesRuido, 0u);
}

TEST_F(ContraLibmodbus, ExceptionsAndUnknownUnitsFailAsOnASerialLine) {
  Linea(0, Direccion(servidor));
  motor.maestro.FijarVentanaRed(100ms);
  servidor.FijarExcepcion(3, true);
  struct Caso {
    int16_t direccion;
    ServidorLibmodbus::Desconocidas desconocidas;
  } casos[] = {{3, ServidorLibmodbus::Desconocidas::Excepcion0B},
               {9, ServidorLibmodbus::Desconocidas::Excepcion0B},
               {9, ServidorLibmodbus::Desconocidas::Silencio}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.direccion * 10 + static_cast<int>(c.desconocidas));
    servidor.FijarDesconocidas(c.desconocidas);
    EXPECT_EQ(prueba::LeerRegistro(motor.maestro, c.direccion, 256, 1), -555);
    EXPECT_EQ(Avisos(), (std::vector<std::string>{"Lectura incorrecta Buffer no Corresponde " +
                                                  std::to_string(c.direccion)}));
    // A unit that answers is read right after it.
    EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 1, 256, 1), 215);
  }
}

// simplanta's lines: line 1 a Modbus TCP gateway, line 2 an RTU-over-TCP device server, line 3
// a serial line (a pty), each with analog modules 1 to 4.
class ContraSimplanta : public ::testing::Test, public MotorEnRed {
 protected:
  static constexpr int kModulos = 4;
  void SetUp() override {
    const Transporte tipos[] = {Transporte::ModbusTcp, Transporte::RtuTcp, Transporte::Pty};
    std::vector<simplanta::OpcionesLinea> opciones;
    for (Transporte t : tipos) {
      simplanta::OpcionesLinea o;
      o.baudios = 19200;
      o.giro = 2ms;
      o.transporte = t;
      opciones.push_back(o);
    }
    ASSERT_TRUE(simulador.Iniciar(opciones)) << simulador.Error();
    for (int l = 0; l < 3; ++l) {
      for (int m = 1; m <= kModulos; ++m) {
        planta.AgregarAnalogico(l, static_cast<uint8_t>(m), static_cast<int16_t>(Esperado(l, m)));
        Punto(static_cast<int16_t>(l * 250 + m));
      }
      Linea(l, simulador.RutaEsclava(l));
    }
    EXPECT_EQ(motor.puertos.Linea(0).Tipo(), TipoLinea::ModbusTcp);
    EXPECT_EQ(motor.puertos.Linea(1).Tipo(), TipoLinea::RtuTcp);
    EXPECT_EQ(motor.puertos.Linea(2).Tipo(), TipoLinea::Serie);
  }
  static int32_t Esperado(int linea, int modulo) { return 100 * (linea + 1) + modulo; }
  // The readings of the line's points that are not what the plant holds.
  int Malas(int linea) const {
    int n = 0;
    for (int m = 1; m <= kModulos; ++m) n += Valor(linea * kModulos + m - 1) != Esperado(linea, m);
    return n;
  }
  // One cycle as the plant runs them, a second after the one before: the gateways' pauses
  // count in the plant's cycles, on their own clock.
  void Ciclo() {
    if (primero_) relojRed.Avanzar(1s);
    primero_ = true;
    // A reconnection the second made due is under way before the cycle asks the line.
    prueba::CorrerPendientes();
    for (int i = 0; i < motor.tabla.NumLecturas; ++i) motor.tabla.Lecturas[i].Valor = 0;
    prueba::CorrerCiclo(motor);
  }

  simplanta::Planta planta;
  simplanta::Simulador simulador{planta};
  bool primero_ = false;
};

TEST_F(ContraSimplanta, BothKindsOfGatewayReadAndWriteAsASerialLine) {
  Ciclo();
  for (int l = 0; l < 3; ++l) EXPECT_EQ(Malas(l), 0) << l;
  EXPECT_TRUE(Avisos().empty());
  planta.AgregarControlador(0, 9, 50, 20);
  planta.AgregarControlador(1, 9, 50, 20);
  EXPECT_EQ(prueba::EscribirRegistro(motor.maestro, 9, 876, 1, 41), 0x6C00);
  EXPECT_EQ(prueba::EscribirRegistro(motor.maestro, 259, 876, 1, 42), 0x6C00);
  EXPECT_EQ(planta.Registro(0, 9, 876), 41);
  EXPECT_EQ(planta.Registro(1, 9, 876), 42);
  for (int l = 0; l < 2; ++l) EXPECT_EQ(motor.diagnostico.Linea(l).bytesRuido, 0u) << l;
}

// Value 216 then status 2: a reply shifted by one request would store 2 as the value. Over
// Modbus TCP the late reply carries its older transaction id and is dropped; over RTU the late
// reply rule holds it.
TEST_F(ContraSimplanta, AReplyToAnEarlierRequestIsNeverStored) {
  motor.maestro.FijarVentanaRed(100ms);
  for (int l = 0; l < 2; ++l) {
    SCOPED_TRACE(l);
    planta.AgregarAnalogico(l, 7, 216, 2);
    planta.FijarFalla(l, 7, Falla::Tarde);  // 250 ms: past the window
    const int32_t direccion = l * 250 + 7;
    for (int i = 0; i < 4; ++i) {
      const int32_t v = prueba::LeerPunto(motor.lector, direccion, 1, 1);
      EXPECT_TRUE(v == -555 || v == 216) << i << ": " << v;
    }
    EXPECT_GT(motor.diagnostico.Modulo(direccion).bytesTardios, 0u);
    planta.FijarFalla(l, 7, Falla::Ninguna);
    int32_t v = kSinLectura;
    for (int i = 0; i < 6 && v != 216; ++i) {
      v = prueba::LeerPunto(motor.lector, direccion, 1, 1);
      EXPECT_TRUE(v == -555 || v == 216) << i << ": " << v;
    }
    EXPECT_EQ(v, 216);
  }
}

// Each fault of the gateway on line 1 fails only that line's points, only while it lasts, and
// the line reads again within three cycles after the gateway is back; the other lines keep
// their cycle throughout.
TEST_F(ContraSimplanta, AGatewayThatFailsHoldsOnlyItsOwnLine) {
  struct Caso {
    const char* nombre;
    std::function<void()> empieza, acaba;
    bool fallanSusPuntos;
  } casos[] = {
      {"refuses", [&] { simulador.Rechazar(0, true); }, [&] { simulador.Rechazar(0, false); },
       true},
      {"hangs", [&] { simulador.Colgar(0, true); }, [&] { simulador.Colgar(0, false); }, true},
      {"drops the connection in a reply", [&] { simulador.CortarRespuesta(0); }, [] {}, true},
      // The frame never completes; the point's retry reads it.
      {"wrong length", [&] { simulador.LargoIncorrecto(0); }, [] {}, false},
      // A connection closed while idle is made again by the next request, without a failure.
      {"closes an idle connection", [&] { simulador.CerrarConexion(0); }, [] {}, false},
  };
  motor.maestro.FijarVentanaRed(150ms);
  Ciclo();
  ASSERT_EQ(Malas(0), 0);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.empieza();
    Ciclo();
    EXPECT_EQ(Malas(0) > 0, c.fallanSusPuntos);
    EXPECT_EQ(Malas(1) + Malas(2), 0);
    c.acaba();
    int ciclos = 0;
    do {
      Ciclo();
      EXPECT_EQ(Malas(1) + Malas(2), 0);
    } while (Malas(0) > 0 && ++ciclos < 3);
    EXPECT_EQ(Malas(0), 0) << motor.puertos.Linea(0).EstadoTexto();
    Avisos();
  }
}

// Eight lines at once, serial lines and both kinds of gateway mixed, leave what the same plant
// read one point after the other leaves.
TEST(OchoLineas, AllAtOnceLeaveWhatOneAfterTheOtherLeaves) {
  simplanta::Planta planta;
  simplanta::Simulador simulador{planta};
  const Transporte tipos[] = {Transporte::Pty, Transporte::ModbusTcp, Transporte::RtuTcp};
  std::vector<simplanta::OpcionesLinea> opciones;
  for (int l = 0; l < kLineas; ++l) {
    simplanta::OpcionesLinea o;
    o.baudios = 19200;
    o.giro = 2ms;
    o.transporte = tipos[l % 3];
    opciones.push_back(o);
  }
  ASSERT_TRUE(simulador.Iniciar(opciones)) << simulador.Error();
  MotorEnRed banco;
  auto& motor = banco.motor;
  for (int l = 0; l < kLineas; ++l) {
    for (uint8_t m = 1; m <= 4; ++m) {
      planta.AgregarAnalogico(l, m, static_cast<int16_t>(10 * l + m), m == 2 ? 3 : 0);
      banco.Punto(static_cast<int16_t>(l * 250 + m), m == 4 ? 2 : 1);
    }
    planta.AgregarDigital(l, 5, 1);
    banco.Punto(static_cast<int16_t>(l * 250 + 5), 2);
    // A silent module, and one that answers with an exception, on every other line.
    if (l % 2 == 0) {
      planta.FijarFalla(l, 3, Falla::Silencio);
      planta.FijarFalla(l, 1, Falla::Excepcion);
    }
    banco.Linea(l, simulador.RutaEsclava(l));
  }
  motor.maestro.FijarVentanaRed(100ms);
  motor.maestro.FijarVentanaTardia(150ms);
  using Tabla = std::vector<std::array<int32_t, 2>>;
  std::array<std::vector<Tabla>, 2> vistos;
  for (int modo = 0; modo < 2; ++modo) {
    for (int i = 0; i < motor.tabla.NumLecturas; ++i) {
      motor.tabla.Lecturas[i].Valor = 0;
      motor.tabla.Lecturas[i].Errores = 0;
    }
    motor.ciclo.LineasALaVez = modo == 1;
    for (int ciclo = 0; ciclo < 2; ++ciclo) {
      prueba::CorrerCiclo(motor);
      Tabla t;
      for (int i = 0; i < motor.tabla.NumLecturas; ++i)
        t.push_back({motor.tabla.Lecturas[i].Valor, motor.tabla.Lecturas[i].Errores});
      vistos[modo].push_back(t);
    }
    banco.Avisos();
  }
  EXPECT_EQ(vistos[1], vistos[0]);
  // And the readings are the plant's.
  const Tabla& t = vistos[1].back();
  for (int l = 0; l < kLineas; ++l) {
    SCOPED_TRACE(l);
    EXPECT_EQ(t[l * 5 + 1][0], -555);  // its status says the sensor failed
    EXPECT_EQ(t[l * 5 + 3][0], -555);  // an analog module has no digital register
    EXPECT_EQ(t[l * 5 + 4][0], 1);
    const bool fallan = l % 2 == 0;
    EXPECT_EQ(t[l * 5][0], fallan ? -555 : 10 * l + 1);
    EXPECT_EQ(t[l * 5 + 2][0], fallan ? -555 : 10 * l + 3);
  }
}

}  // namespace
}  // namespace zunel
