// The watchdog program: Timer1, the notice after a failed start, and a single watchdog per folder.
#include "watchdog/sostel.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <tuple>

#include "tests/watchdog/apoyo.h"

namespace zunel::prueba {
namespace {

using namespace std::chrono_literals;
// Replaces the ten-second default, so that a test sees several checks within a fraction of a
// second.
constexpr auto kIntervaloCorto = 10ms;

// The two reasons a start fails here: the folder holds no pravik, or holds one that cannot be
// executed.
enum class Falta { SinPravik, PravikNoEjecutable };

const char* NombreFalta(Falta falta) {
  return falta == Falta::SinPravik ? "sin_pravik" : "no_ejecutable";
}
// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of Falta.
void PrintTo(Falta falta, std::ostream* os) {
  *os << NombreFalta(falta);
}

class AvisoSostel : public testing::TestWithParam<std::tuple<Camino, Falta>> {};

// The notice must be hidden before the first check, visible once a start has failed, and still
// there after further failures and after a success. The order matters, since each step builds on
// the state left by the one before.
TEST_P(AvisoSostel, ApareceTrasUnInicioFallidoYSeQuedaMientrasSiguenLosChecks) {
  const auto& [camino, falta] = GetParam();
  CarpetaTemporal carpeta;
  if (falta == Falta::PravikNoEjecutable) carpeta.Escribir("pravik", "#!/bin/sh\n");
  Escenario escenario(camino, carpeta.Ruta());
  ASSERT_TRUE(escenario.Listo()) << "Xvfb did not start";
  ProcesosContados procesos;
  Sostel sostel(escenario.ventanas(), procesos, carpeta.Ruta(), kIntervaloCorto);
  EXPECT_FALSE(sostel.Form().isVisible());
  ASSERT_TRUE(sostel.Iniciar());

  // iniciados counts attempts, failed ones included. Timer1 ticks only while the event loop runs,
  // so the wait has to keep it running.
  ASSERT_TRUE(EsperarHasta([&] { return procesos.iniciados.size() >= 1; }));
  EXPECT_TRUE(sostel.Form().isVisible());
  ASSERT_TRUE(EsperarHasta([&] { return procesos.iniciados.size() >= 3; }));
  EXPECT_TRUE(sostel.Form().isVisible());

  // A later start that succeeds leaves the notice up.
  EscribirPravikSuplente(carpeta);
  ASSERT_TRUE(EsperarHasta([&] { return !Arranques(carpeta).empty(); }));
  EXPECT_TRUE(sostel.Form().isVisible());
}

INSTANTIATE_TEST_SUITE_P(Caminos, AvisoSostel,
                         testing::Combine(testing::Values(Camino::X, Camino::Canal),
                                          testing::Values(Falta::SinPravik,
                                                          Falta::PravikNoEjecutable)),
                         [](const auto& info) {
                           // Gives names such as the one of the lookup path followed by
                           // "_sin_pravik". googletest wants them unique and made of letters,
                           // digits and underscores.
                           return std::string(NombreCamino(std::get<0>(info.param))) + "_" +
                                  NombreFalta(std::get<1>(info.param));
                         });

// Everything but the X display, which these cases do not depend on.
struct Vigilado {
  // Must stay the first member: ventanas is initialised from its path, and members are destroyed
  // in reverse, so the folder outlives its users.
  CarpetaTemporal carpeta;
  VentanasSistema ventanas{PantallaInexistente(), carpeta.Ruta()};
  ProcesosContados procesos;
};

TEST(Sostel, ElPrimerCheckLlegaUnIntervaloDespuesDelInicio) {
  Vigilado v;
  EscribirPravikSuplente(v.carpeta);
  // No interval is passed, so the default is what the next line measures.
  Sostel sostel(v.ventanas, v.procesos, v.carpeta.Ruta());
  EXPECT_EQ(sostel.Timer1().intervalAsDuration(), 10000ms);
  ASSERT_TRUE(sostel.Iniciar());
  EXPECT_TRUE(sostel.Timer1().isActive());
  EXPECT_FALSE(sostel.Timer1().isSingleShot());
  // One pass over the pending events would run a check queued by Iniciar. The ten-second timer
  // cannot have expired yet, so an empty list shows that nothing starts early.
  QCoreApplication::processEvents();
  EXPECT_TRUE(v.procesos.iniciados.empty());
}

TEST(Sostel, UnSegundoVigilanteTerminaEnSeguidaYElPrimeroSigue) {
  Vigilado v;
  // A counter of its own, so that a start made by the second watchdog is not taken for one of the
  // first.
  ProcesosContados procesosSegundo;
  Sostel primero(v.ventanas, v.procesos, v.carpeta.Ruta(), kIntervaloCorto);
  Sostel segundo(v.ventanas, procesosSegundo, v.carpeta.Ruta(), kIntervaloCorto);
  ASSERT_TRUE(primero.Iniciar());
  EXPECT_FALSE(segundo.Iniciar());
  EXPECT_FALSE(segundo.Timer1().isActive());
  // Two starts of the first also give the second, at the same interval, time to make one if it
  // were wrongly active.
  EXPECT_TRUE(EsperarHasta([&] { return v.procesos.iniciados.size() >= 2; }));
  EXPECT_TRUE(procesosSegundo.iniciados.empty());
}

TEST(Sostel, CerrarLaVentanaTerminaElVigilante) {
  Vigilado v;
  Sostel sostel(v.ventanas, v.procesos, v.carpeta.Ruta(), kIntervaloCorto);
  ASSERT_TRUE(sostel.Iniciar());
  ASSERT_TRUE(EsperarHasta([&] { return sostel.Form().isVisible(); }));

  // The application's quit ends every running event loop with 0.
  QEventLoop bucle;
  // A zero delay puts the close inside exec; closed before it, the window would ask for a quit
  // that this loop never sees.
  QTimer::singleShot(0, &bucle, [&] { sostel.Form().close(); });
  // Keeps a failure from hanging the test: 7 means the time ran out, 0 that the quit arrived.
  QTimer::singleShot(3000, &bucle, [&] { bucle.exit(7); });
  EXPECT_EQ(bucle.exec(), 0);
}

TEST(ProgramaSostel, UnaSegundaInstanciaTerminaEnSeguida) {
  CarpetaTemporal carpeta;
  std::filesystem::copy_file(ZUNEL_SOSTEL, carpeta / "sostel");
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  // With no DISPLAY and Qt's offscreen platform, both processes run without an X server.
  entorno.remove("DISPLAY");
  entorno.insert("QT_QPA_PLATFORM", "offscreen");
  const QString programa = QString::fromStdString((carpeta / "sostel").string());
  QProcess primero, segundo;
  for (QProcess* p : {&primero, &segundo}) {
    p->setProcessEnvironment(entorno);
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
  }

  primero.start(programa, {});
  ASSERT_TRUE(primero.waitForStarted());
  // waitForStarted says that the process exists, not that it holds the lock. Without this wait the
  // second could take the lock first and the roles would be swapped.
  ASSERT_TRUE(EsperarHasta([&] { return std::filesystem::exists(carpeta / "sostel.lock"); }));
  segundo.start(programa, {});
  ASSERT_TRUE(segundo.waitForFinished(30000));
  EXPECT_EQ(segundo.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(segundo.exitCode(), 0);
  EXPECT_EQ(primero.state(), QProcess::Running);
  // Its lock is the installation group's, as everything made in the program folder.
  struct stat datos {};
  // The mask drops the file type and keeps the permissions: read and write for owner and group,
  // nothing for others.
  ASSERT_EQ(stat((carpeta / "sostel.lock").c_str(), &datos), 0);
  EXPECT_EQ(datos.st_mode & 0777, 0660u);

  // SIGTERM ends it through its loop, cleanly.
  primero.terminate();
  ASSERT_TRUE(primero.waitForFinished(10000));
  // A process killed by an unhandled SIGTERM would report CrashExit, so this tells an orderly end
  // from a plain death by signal.
  EXPECT_EQ(primero.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(primero.exitCode(), 0);
  EXPECT_FALSE(std::filesystem::exists(carpeta / "sostel.lock"));
}

}  // namespace
}  // namespace zunel::prueba
