// A pravik whose window exists but whose cycle stands still while reading is on is ended and
// started again; starting and stopped readings are left alone.
#include <gtest/gtest.h>

#include <QProcess>

#include "tests/support/reloj_falso.h"
#include "tests/watchdog/apoyo.h"
#include "watchdog/mod_sostel.h"

namespace zunel::prueba {
namespace {

using namespace std::chrono_literals;

struct CasoLectura {
  const char* nombre;
  const char* lectura;  // as the stand-in announces it
  bool sordo;           // it ignores SIGTERM
  std::chrono::seconds limite;
  bool termina;
};

const CasoLectura kCasos[] = {
    {"leyendo_sin_ciclo_tras_el_limite", "leyendo", false, 1s, true},
    {"sordo_a_SIGTERM_acaba_con_SIGKILL", "leyendo", true, 1s, true},
    {"leyendo_dentro_del_limite", "leyendo", false, 300s, false},
    {"iniciando", "iniciando", false, 1s, false},
    {"lectura_detenida", "detenida", false, 1s, false},
};

void PrintTo(const CasoLectura& caso, std::ostream* os) {
  *os << caso.nombre;
}

class PravikQuieto : public testing::TestWithParam<CasoLectura> {};

TEST_P(PravikQuieto, SeTerminaYSeIniciaSoloSiLeeYNoCompletaCiclos) {
  const CasoLectura& caso = GetParam();
  CarpetaTemporal carpeta;
  EscribirPravikSuplente(carpeta);
  QProcess pravik;
  QStringList argumentos{QString::fromStdString(carpeta.Ruta().string()), "Zunel VEX",
                         caso.lectura};
  if (caso.sordo) argumentos << "sordo";
  pravik.start(ZUNEL_ANUNCIADOR_PRUEBA, argumentos);
  ASSERT_TRUE(pravik.waitForReadyRead(30000));
  ASSERT_EQ(pravik.readLine().trimmed(), "listo");

  VentanasSistema ventanas(PantallaInexistente(), carpeta.Ruta());
  ProcesosContados procesos;
  // The check comes 1.5 s after the stand-in's last cycle: past the short limit.
  RelojFalso reloj;
  reloj.ahora = std::chrono::steady_clock::now() + 1500ms;
  ModSostel modulo(ventanas, procesos, reloj, carpeta.Ruta(), caso.limite);
  const ResultadoCheck resultado = modulo.CheckZunel();

  if (!caso.termina) {
    EXPECT_EQ(resultado, ResultadoCheck::VentanaPresente);
    EXPECT_FALSE(modulo.Colgado().has_value());
    EXPECT_TRUE(procesos.iniciados.empty());
    EXPECT_EQ(pravik.state(), QProcess::Running);
    pravik.kill();
    pravik.waitForFinished();
    return;
  }
  EXPECT_EQ(resultado, ResultadoCheck::PravikIniciado);
  ASSERT_TRUE(modulo.Colgado().has_value());
  EXPECT_EQ(modulo.Colgado()->pid, pravik.processId());
  EXPECT_GE(modulo.Colgado()->sinCiclo, 1s);
  EXPECT_TRUE(modulo.Colgado()->terminado);
  ASSERT_TRUE(pravik.waitForFinished(1000));
  EXPECT_EQ(pravik.exitStatus(), QProcess::CrashExit);
  EXPECT_EQ(LeerCanal(carpeta.Ruta()), std::nullopt);
  ASSERT_TRUE(EsperarHasta([&] { return !Arranques(carpeta).empty(); }));
  EXPECT_EQ(Arranques(carpeta).size(), 1u);  // started again in the same check
}

INSTANTIATE_TEST_SUITE_P(Lecturas, PravikQuieto, testing::ValuesIn(kCasos),
                         [](const auto& info) { return std::string(info.param.nombre); });

}  // namespace
}  // namespace zunel::prueba
