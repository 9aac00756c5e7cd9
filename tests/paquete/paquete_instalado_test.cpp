// The programs as the package installs them: unpacked with dpkg -x into a root of their own,
// run from its /opt/zunel.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QProcess>
#include <fstream>

#include "tests/support/carpeta_temporal.h"
#include "tests/support/programa_en_carpeta.h"
#include "tools/simplanta/planta.h"
#include "tools/simplanta/simulador.h"

namespace zunel {
namespace {

using namespace std::chrono_literals;

struct PaqueteInstalado : ::testing::Test {
  void SetUp() override {
    QProcess dpkg;
    dpkg.start("dpkg", {"-x", ZUNEL_PAQUETE, QString::fromStdString(raiz.Ruta().string())});
    ASSERT_TRUE(dpkg.waitForFinished(60000));
    ASSERT_EQ(dpkg.exitCode(), 0) << dpkg.readAllStandardError().toStdString();
  }

  // Runs an installed program to its end; its exit code.
  int Ejecutar(const std::string& programa, const QStringList& argumentos,
               const QProcessEnvironment& entorno) {
    QProcess p;
    p.setProcessEnvironment(entorno);
    p.start(QString::fromStdString((carpeta / programa).string()), argumentos);
    if (!p.waitForFinished(10000)) return -1;
    salida = p.readAllStandardOutput().toStdString() + p.readAllStandardError().toStdString();
    return p.exitCode();
  }

  prueba::CarpetaTemporal raiz;
  std::filesystem::path carpeta = raiz.Ruta() / "opt" / "zunel";
  std::string salida;
};

TEST_F(PaqueteInstalado, PravikReadsTheSimulatedPlantIntoItsDatabase) {
  simplanta::Planta planta;
  planta.AgregarAnalogico(0, 1, 215, 0);
  planta.AgregarAnalogico(1, 3, 42, 0);  // address 253
  simplanta::Simulador simulador(planta);
  ASSERT_TRUE(simulador.Iniciar({{9600, 2ms, ""}, {9600, 2ms, ""}}));
  ASSERT_TRUE(prueba::CrearPlanta(carpeta, {{1, 1}, {253, 1}}));
  prueba::EscribirAjustesPravik(carpeta, simulador.RutaEsclava(0), simulador.RutaEsclava(1),
                                "9600,N,8,1");
  // RS-485 mode asked of ptys, which refuse it: the lines read all the same.
  std::ofstream(carpeta / "pravik.ini", std::ios::app) << "rs485=1,2\n";

  QProcess pravik;
  prueba::IniciarOffscreen(pravik, carpeta);
  ASSERT_TRUE(pravik.waitForStarted(5000));
  const std::vector<std::string> esperadas{"1/1=215", "253/1=42"};
  std::vector<std::string> leidas;
  for (auto limite = std::chrono::steady_clock::now() + 30s;
       std::chrono::steady_clock::now() < limite && leidas != esperadas;) {
    std::this_thread::sleep_for(200ms);
    leidas = prueba::LecturasGuardadas(carpeta);
  }
  EXPECT_EQ(leidas, esperadas);
  EXPECT_EQ(pravik.state(), QProcess::Running);
  // The program folder is the group's: what pravik makes there is 0660 (the lock is there while
  // it runs).
  for (const char* archivo : {"pravik.lock", "pravik.ventana"}) {
    struct stat datos {};
    ASSERT_EQ(stat((carpeta / archivo).c_str(), &datos), 0) << archivo;
    EXPECT_EQ(datos.st_mode & 0777, 0660u) << archivo;
  }
  // SIGTERM ends it as "Salir" does.
  pravik.terminate();
  EXPECT_TRUE(pravik.waitForFinished(10000));
  EXPECT_EQ(pravik.exitStatus(), QProcess::NormalExit);
  if (pravik.state() != QProcess::NotRunning) pravik.kill();
  pravik.waitForFinished(2000);
}

// An installer's first question: each program's usage, in Spanish on standard output.
TEST_F(PaqueteInstalado, EachProgramPrintsItsUsageOnStandardOutput) {
  const auto entorno = QProcessEnvironment::systemEnvironment();
  for (const char* programa : {"pravik", "mirafen", "sostel"}) {
    SCOPED_TRACE(programa);
    QProcess p;
    p.setProcessEnvironment(entorno);
    p.start(QString::fromStdString((carpeta / programa).string()), {"--help"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.exitCode(), 0);
    const std::string uso = p.readAllStandardOutput().toStdString();
    EXPECT_EQ(uso.find(std::string("so: ") + programa), 1u) << uso;  // "Uso: pravik", "uso: sostel"
    EXPECT_EQ(p.readAllStandardError(), "");
  }
}

TEST_F(PaqueteInstalado, SostelTurnsItsDesktopAutostartOnAndOff) {
  prueba::CarpetaTemporal configuracion;
  auto entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert("XDG_CONFIG_HOME", QString::fromStdString(configuracion.Ruta().string()));
  entorno.remove("DISPLAY");
  const auto entrada = configuracion.Ruta() / "autostart" / "zunel-sostel.desktop";

  ASSERT_EQ(Ejecutar("sostel", {"--autoarranque", "on"}, entorno), 0) << salida;
  std::ifstream f(entrada);
  const std::string texto{std::istreambuf_iterator<char>(f), {}};
  EXPECT_NE(texto.find("[Desktop Entry]\nType=Application\n"), std::string::npos) << texto;
  EXPECT_NE(texto.find("\nTryExec=" + (carpeta / "sostel").string() + "\n"), std::string::npos)
      << texto;
  EXPECT_NE(texto.find("\nExec=\"" + (carpeta / "sostel").string() + "\"\n"), std::string::npos)
      << texto;
  // Turning it on again keeps one entry; off removes it, and off again is no failure.
  EXPECT_EQ(Ejecutar("sostel", {"--autoarranque", "on"}, entorno), 0) << salida;
  EXPECT_EQ(Ejecutar("sostel", {"--autoarranque", "off"}, entorno), 0) << salida;
  EXPECT_FALSE(std::filesystem::exists(entrada));
  EXPECT_EQ(Ejecutar("sostel", {"--autoarranque", "off"}, entorno), 0) << salida;

  for (const QStringList& malos : {QStringList{"--autoarranque"}, {"--autoarranque", "si"}}) {
    EXPECT_EQ(Ejecutar("sostel", malos, entorno), 2) << malos.join(' ').toStdString();
    EXPECT_NE(salida.find("uso: sostel --autoarranque on|off"), std::string::npos) << salida;
  }
  EXPECT_FALSE(std::filesystem::exists(entrada));
}

}  // namespace
}  // namespace zunel
