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
#include "tests/support/servidor_libmodbus.h"
#include "tests/support/sincrono.h"

namespace zunel {
namespace {

using namespace std::chrono_literals;
using prueba::ServidorLibmodbus;

// The engine as pravik fits it: eight lines, each a serial device or a gateway.
struct MotorEnRed {
  MotorEnRed() {
    motor.estado.ValorFalsoDesde = 9999;
    motor.puertos.Estado.EstadoIconos = -1;
    motor.puertos.Estado.AvisarCadaDesconexion = true;
    ui.alMostrar = [this] { motor.puertos.Estado.YaAvisado = false; };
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
  LineasPravik lineas{reloj};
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

}  // namespace
}  // namespace zunel
