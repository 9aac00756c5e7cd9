// The acquisition cycle and the tick of Timer1, on the real master against simulated slaves.
#include <gtest/gtest.h>

#include "tests/support/contar.h"
#include "tests/support/planta_en_linea.h"
#include "tests/support/sincrono.h"

namespace zunel {
namespace {

using simplanta::Falla;

// Each test adds slaves and points to the simulated plant, runs whole cycles and then checks the
// table, the texts and the counters.
class Ciclo : public prueba::PlantaEnLinea {
 protected:
  void SetUp() override {
    PlantaEnLinea::SetUp();
    motor.puertos.Estado.AvisarCadaDesconexion = false;
  }
  void CargarEscala(int j, std::string nombre, float factor, float maximo) {
    motor.escalas.Escalas[j] = Escala{std::move(nombre), factor, maximo};
    motor.escalas.UltimaEscala = static_cast<int16_t>(std::max<int>(motor.escalas.UltimaEscala, j));
  }
  int Contar(const std::string& texto) const {
    return prueba::Contar(motor.controles.TextDebug, texto);
  }
};

// One good cycle gives 215, then the slave falls silent for 12 cycles: the first ten keep 215 and
// the last two show -555.
TEST_F(Ciclo, HoldsTheLastGoodValueForTenFailures) {
  motor.estado.NoGeneraCRC = true;
  planta.AgregarAnalogico(0, 5, 215);
  AgregarPunto(5, 3);
  prueba::CorrerCiclo(motor);
  ASSERT_EQ(motor.tabla.Lecturas[0].Valor, 215);

  planta.FijarFalla(0, 5, Falla::Silencio);
  std::vector<int16_t> valores;
  for (int ciclo = 0; ciclo < 12; ++ciclo) {
    prueba::CorrerCiclo(motor);
    valores.push_back(motor.tabla.Lecturas[0].Valor);
  }
  std::vector<int16_t> esperados(10, 215);
  esperados.insert(esperados.end(), {-555, -555});
  EXPECT_EQ(valores, esperados);
  EXPECT_EQ(motor.tabla.Lecturas[0].Errores, 12);
  // Held failures never count: only the 11th and 12th start the reconnection.
  EXPECT_EQ(Contar("No me pude conectar.. reconectando otra vez "), 2);
  EXPECT_EQ(motor.estado.Reconexiones, 2);

  planta.FijarFalla(0, 5, Falla::Ninguna);
  prueba::CorrerCiclo(motor);
  EXPECT_EQ(motor.tabla.Lecturas[0].Errores, 0);
}

// A scale applies when its name occurs in the point's name, and the lowest index wins: "CAMARA 1
// PRESION" contains both PRESION and PRES but takes scale 0, while "PRES BAJA" fits scale 1. The
// maximum caps the raw reading before the factor: 250 becomes 200, then 100. For ENORME, 100 is
// under its maximum, but 100 * 1000 does not fit 16 bits.
TEST_F(Ciclo, ScalesByTheFirstMatchingName) {
  CargarEscala(0, "PRESION", 0.5f, 200);
  CargarEscala(1, "PRES", 10, 10000);
  CargarEscala(2, "ENORME", 1000, 30000);
  CargarEscala(3, "presion", 2, 10000);
  struct Caso {
    const char* nombre;
    int16_t leido;
    int16_t esperado;
  } casos[] = {
      {"CAMARA 1 PRESION", 250, 100},                              // limited to 200, then halved
      {"CAMARA 1 PRESION", 150, 75},  {"CAMARA 1 PRESION", 5, 2},  // 2.5 rounds to even
      {"PRES BAJA", 3, 30},           {"ENORME", 100, -555},       // beyond 16 bits: no reading
      {"camara presion", 10, 20},                                  // names compare with letter case
      {"SIN ESCALA", 321, 321},
  };
  int16_t direccion = 10;
  for (const auto& c : casos) {
    planta.AgregarAnalogico(0, static_cast<uint8_t>(direccion), c.leido);
    AgregarPunto(direccion++, 3, c.nombre);
  }
  AgregarPunto(direccion, 3, "CAMARA 1 PRESION");  // no slave: -555 is never scaled
  prueba::CorrerCiclo(motor);
  for (size_t i = 0; i < std::size(casos); ++i) {
    SCOPED_TRACE(casos[i].nombre + std::string(" ") + std::to_string(casos[i].leido));
    EXPECT_EQ(motor.tabla.Lecturas[i].Valor, casos[i].esperado);
  }
  EXPECT_EQ(motor.tabla.Lecturas[std::size(casos)].Valor, -555);
}

// With no points there is no good reading, so the cycle goes the way of a total failure: message,
// counter, icon and reopened lines.
TEST_F(Ciclo, AnEmptyTableIsAnAllFailedCycle) {
  prueba::CorrerCiclo(motor);
  EXPECT_EQ(Contar("No me pude conectar.. reconectando otra vez "), 1);
  EXPECT_EQ(motor.estado.Reconexiones, 1);
  EXPECT_EQ(ui.icono, (carpeta / "conexion.ico").string());
  EXPECT_NE(motor.controles.TextDebug.find(") Temp :\r\n"), std::string::npos);
  EXPECT_EQ(motor.controles.TextTiempo.substr(motor.controles.TextTiempo.find("Lectura")),
            "Lectura :0 de 0");
  // Both lines were hung up and reopened.
  EXPECT_TRUE(linea0.EstaAbierta());
  EXPECT_TRUE(linea1.EstaAbierta());
}

// The table stays empty, so every cycle fails entirely. Twenty raise the counter to 20 without
// starting a process; the next one starts devcon and clears the counter.
TEST_F(Ciclo, TheTwentyFirstAllFailedCycleRestartsTheDevice) {
  motor.controles.chkDevCon = true;
  for (int i = 0; i < 20; ++i) prueba::CorrerCiclo(motor);
  EXPECT_TRUE(procesos.iniciados.empty());
  EXPECT_EQ(motor.estado.Reconexiones, 20);

  prueba::CorrerCiclo(motor);
  ASSERT_EQ(procesos.iniciados.size(), 1u);
  EXPECT_EQ(procesos.iniciados[0].first, (carpeta / "devcon").string());
  EXPECT_EQ(procesos.iniciados[0].second, (std::vector<std::string>{"restart", "ACPI\\PNP0501"}));
  EXPECT_EQ(motor.estado.Reconexiones, 0);
  EXPECT_EQ(Contar("Reconectando DEVCON "), 1);

  motor.controles.chkDevCon = false;
  // With the option off the 21st failure still clears the counter, but no second process is
  // started: the size stays at 1 from before.
  for (int i = 0; i < 21; ++i) prueba::CorrerCiclo(motor);
  EXPECT_EQ(procesos.iniciados.size(), 1u);
  EXPECT_EQ(motor.estado.Reconexiones, 0);
}

TEST_F(Ciclo, FirstPointFailingReopensItsLine) {
  planta.AgregarAnalogico(0, 5, 100);
  AgregarPunto(260, 3);  // nobody at slave 10 of line 1
  AgregarPunto(5, 3);
  linea1.Cerrar();
  prueba::CorrerCiclo(motor);
  EXPECT_TRUE(linea1.EstaAbierta());
  EXPECT_EQ(motor.tabla.Lecturas[1].Valor, 100);
  EXPECT_EQ(ui.icono, (carpeta / "ok.ico").string());
}

// Two modules on each line; the first point of the table is on line 0.
class CicloDosLineas : public Ciclo {
 protected:
  CicloDosLineas() { conEnlaces = true; }
  void SetUp() override {
    Ciclo::SetUp();
    for (int linea = 0; linea < 2; ++linea)
      for (uint8_t esclavo = 1; esclavo <= 2; ++esclavo) {
        planta.AgregarAnalogico(linea, esclavo, static_cast<int16_t>(100 * linea + esclavo));
        AgregarPunto(static_cast<int16_t>(250 * linea + esclavo), 3);
      }
  }
  bool LineaLeida(int linea) const {
    const auto& l = motor.tabla.Lecturas;
    return l[2 * linea].Valor == 100 * linea + 1 && l[2 * linea + 1].Valor == 100 * linea + 2;
  }
  void Silenciar(int linea, Falla falla) {
    for (uint8_t esclavo = 1; esclavo <= 2; ++esclavo) planta.FijarFalla(linea, esclavo, falla);
  }
  // Cycles until line 1 reads good again, at most `maximo`; line 0 must read in every one.
  int CiclosHastaLeerLaLinea1(int maximo) {
    for (int ciclo = 1; ciclo <= maximo; ++ciclo) {
      const int pedidos = planta.Pedidos(0, 1);
      prueba::CorrerCiclo(motor);
      EXPECT_TRUE(LineaLeida(0)) << "cycle " << ciclo;
      EXPECT_GT(planta.Pedidos(0, 1), pedidos) << "cycle " << ciclo;
      if (LineaLeida(1)) return ciclo;
    }
    return maximo + 1;
  }
};

TEST_F(CicloDosLineas, ALineWhoseModulesLosePowerIsReadAgainWhenTheyReturn) {
  prueba::CorrerCiclo(motor);
  ASSERT_TRUE(LineaLeida(0) && LineaLeida(1));
  Silenciar(1, Falla::Silencio);
  EXPECT_EQ(CiclosHastaLeerLaLinea1(3), 4);
  EXPECT_EQ(motor.estado.Reconexiones, 0);
  Silenciar(1, Falla::Ninguna);
  EXPECT_LE(CiclosHastaLeerLaLinea1(3), 3);
}

TEST_F(CicloDosLineas, AReplugggedAdapterIsOpenedAgain) {
  prueba::CorrerCiclo(motor);
  ASSERT_TRUE(LineaLeida(0) && LineaLeida(1));
  ASSERT_TRUE(simulador.Reconectar(1)) << simulador.Error();
  const int pedidos = planta.Pedidos(1, 1);
  EXPECT_LE(CiclosHastaLeerLaLinea1(3), 3);
  EXPECT_GT(planta.Pedidos(1, 1), pedidos);
  EXPECT_TRUE(linea1.EstaAbierta());
}

TEST_F(Ciclo, ShowsStatisticsAndTheTemperatureLine) {
  planta.AgregarAnalogico(0, 1, 215);
  planta.AgregarDigital(0, 2, 1);
  planta.AgregarAnalogico(0, 3, 32, 3);
  planta.AgregarAnalogico(0, 4, 7);
  AgregarPunto(1, 1);
  AgregarPunto(2, 2);
  AgregarPunto(3, 3);
  // Type 257 is read and counted, giving 4 of 5 good, but its 7 does not appear in the temperature
  // line.
  AgregarPunto(4, 257);
  AgregarPunto(9, 1);
  prueba::CorrerCiclo(motor);
  const auto& t = motor.controles.TextTiempo;
  EXPECT_NE(t.find(" (seg). ---   Velocidad :"), std::string::npos) << t;
  EXPECT_NE(t.find(" (SensoresxSeg). ---   Lectura :4 de 5"), std::string::npos) << t;
  EXPECT_EQ(motor.controles.ProgresoMaximo, 4);
  EXPECT_EQ(motor.controles.ProgresoValor, 4);
  // Values are tenths: 215 shows as 21.5, the digital 1 in parentheses, type 3 between asterisks,
  // and the absent slave 9 as -55.5.
  EXPECT_NE(motor.controles.TextDebug.find(") Temp :21.5 / (0.1) / *3.2* / -55.5 / \r\n"),
            std::string::npos)
      << motor.controles.TextDebug;
  EXPECT_EQ(Contar("Ok "), 0);  // the statistics line needs the log file

  ASSERT_TRUE(motor.registro.AbrirArchivoLog());
  prueba::CorrerCiclo(motor);
  EXPECT_EQ(Contar("Ok "), 1);
  EXPECT_NE(carpeta.Leer("zunel.log").find(" (SensoresxSeg). ---   Lectura :4 de 5\r\n"),
            std::string::npos);
}

TEST_F(Ciclo, ACycleAcrossMidnightReportsOneSecond) {
  reloj.hora = FechaHora{2026, 12, 17, 23, 59, 59, 900};
  // The hook moves the clock past midnight, so the later time of day is smaller than the earlier
  // one; a plain difference would be negative, and 1 is expected instead. With no points the speed
  // is 0.
  reloj.alLeerHora = [](FechaHora& h) { h = FechaHora{2026, 12, 18, 0, 0, 0, 300}; };
  prueba::CorrerCiclo(motor);
  EXPECT_EQ(motor.controles.TextTiempo.substr(0, 23), "1 (seg). ---   Velocida");
  EXPECT_NE(motor.controles.TextTiempo.find("Velocidad :0 (SensoresxSeg)"), std::string::npos);
}

TEST_F(Ciclo, NothingIsShownWhileTheWindowIsInTheTray) {
  planta.AgregarAnalogico(0, 1, 215);
  AgregarPunto(1, 3);
  // Hiding the window stops the texts, not the reading: the value still reaches the table.
  ui.visible = false;
  prueba::CorrerCiclo(motor);
  EXPECT_EQ(motor.tabla.Lecturas[0].Valor, 215);
  EXPECT_TRUE(motor.controles.TextTiempo.empty());
  EXPECT_TRUE(motor.controles.TextDebug.empty());
}

}  // namespace
}  // namespace zunel
