// The built pravik, run as an ordinary user as on a plant, ended by each termination signal a
// watchdog, a service manager or a logout sends: it ends cleanly, and the next start reads its
// serial lines again. Root is exempt from the lines' exclusive-use flag, so the program runs as
// nobody here.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QProcess>
#include <algorithm>
#include <csignal>
#include <filesystem>

#include "tests/support/carpeta_temporal.h"
#include "tests/support/programa_en_carpeta.h"
#include "tools/simplanta/planta.h"
#include "tools/simplanta/simulador.h"

namespace zunel {
namespace {

using namespace std::chrono_literals;
constexpr uid_t kNadie = 65534;

// The folder and what is in it, for the user the program runs as.
void DarA(const std::filesystem::path& carpeta, uid_t usuario) {
  ASSERT_EQ(::chown(carpeta.c_str(), usuario, usuario), 0);
  for (const auto& e : std::filesystem::directory_iterator(carpeta))
    ASSERT_EQ(::chown(e.path().c_str(), usuario, usuario), 0) << e.path();
}

void IniciarComo(QProcess& pravik, const std::filesystem::path& carpeta, uid_t usuario) {
  auto entorno = QProcessEnvironment::systemEnvironment();
  entorno.insert("QT_QPA_PLATFORM", "offscreen");
  entorno.remove("DISPLAY");
  entorno.insert("HOME", QString::fromStdString(carpeta.string()));
  entorno.insert("XDG_RUNTIME_DIR", QString::fromStdString(carpeta.string()));
  pravik.setProcessEnvironment(entorno);
  pravik.setWorkingDirectory(QString::fromStdString(carpeta.string()));
  pravik.setProcessChannelMode(QProcess::ForwardedChannels);
  const QString id = QString::number(usuario);
  pravik.start("setpriv", {"--reuid=" + id, "--regid=" + id, "--clear-groups",
                           QString::fromStdString((carpeta / "pravik").string())});
}

bool EsperarLectura(const std::filesystem::path& carpeta, const std::string& lectura) {
  for (auto limite = std::chrono::steady_clock::now() + 20s; std::chrono::steady_clock::now() < limite;
       std::this_thread::sleep_for(200ms)) {
    const auto leidas = prueba::LecturasGuardadas(carpeta);
    if (!leidas.empty() && leidas.front() == lectura) return true;
  }
  return false;
}

TEST(PravikSenales, EachTerminationSignalEndsItCleanlyAndTheNextStartReadsItsLines) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run the program as another user";
  prueba::CarpetaTemporal carpeta;
  simplanta::Planta planta;
  planta.AgregarAnalogico(0, 1, 200, 0);
  planta.AgregarAnalogico(1, 3, 42, 0);
  simplanta::Simulador simulador(planta);
  ASSERT_TRUE(simulador.Iniciar({{19200, 2ms, ""}, {19200, 2ms, ""}}));
  for (int l = 0; l < 2; ++l) {
    const std::string ruta = simulador.RutaEsclava(l);
    ASSERT_EQ(::chmod(ruta.c_str(), 0666), 0);
    // A lock left by an earlier holder of this pty number (a test run as root) is stale now,
    // and not the ordinary user's to remove.
    std::string nombre = ruta.substr(std::string("/dev/").size());  // pts/7
    std::replace(nombre.begin(), nombre.end(), '/', '_');
    std::filesystem::remove("/run/lock/LCK.." + nombre);
  }
  ASSERT_TRUE(prueba::CrearPlanta(carpeta.Ruta(), {{1, 1}, {253, 1}}));
  prueba::PrepararCarpetaPravik(ZUNEL_PRAVIK, carpeta.Ruta(), simulador.RutaEsclava(0),
                                simulador.RutaEsclava(1), "19200,N,8,1");
  DarA(carpeta.Ruta(), kNadie);

  int16_t valor = 200;
  for (int senal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(senal);
    QProcess pravik;
    IniciarComo(pravik, carpeta.Ruta(), kNadie);
    ASSERT_TRUE(pravik.waitForStarted(5000));
    // A new value on both lines: what the table shows was read by this start.
    ++valor;
    planta.AgregarAnalogico(0, 1, valor, 0);
    planta.AgregarAnalogico(1, 3, valor, 0);
    EXPECT_TRUE(EsperarLectura(carpeta.Ruta(), "1/1=" + std::to_string(valor)));
    EXPECT_EQ(prueba::LecturasGuardadas(carpeta.Ruta()).back(), "253/1=" + std::to_string(valor));
    ASSERT_EQ(::kill(static_cast<pid_t>(pravik.processId()), senal), 0);
    ASSERT_TRUE(pravik.waitForFinished(10000));
    EXPECT_EQ(pravik.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(pravik.exitCode(), 0);
  }
}

}  // namespace
}  // namespace zunel
