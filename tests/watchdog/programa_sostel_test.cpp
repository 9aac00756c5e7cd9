// The built sostel and pravik in a program folder of their own, on a private Xvfb: the display
// going away and coming back, a pravik stopped dead, and a pravik whose reading is off.
#include <gtest/gtest.h>
#include <signal.h>

#include <QProcess>
#include <algorithm>
#include <cerrno>
#include <fstream>

#include "platform/ventanas/ventanas_x.h"
#include "tests/support/programa_en_carpeta.h"
#include "tests/watchdog/apoyo.h"
#include "watchdog/sostel.h"

namespace zunel::prueba {
namespace {

using namespace std::chrono_literals;

// Long enough for a check of sostel, which the program makes every ten seconds.
constexpr auto kUnCheck = std::chrono::seconds(12);
constexpr auto kPlazo = 60s;

bool EnPantalla(const std::string& pantalla, const char* titulo) {
  const auto titulos = TitulosVentanasX(pantalla);
  return titulos && std::find(titulos->begin(), titulos->end(), titulo) != titulos->end();
}

bool Vive(int64_t pid) {
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH;
}

void Esperar(std::chrono::seconds tiempo) {
  EsperarHasta([] { return false; }, tiempo);
}

class CarpetaSostel {
 public:
  enum class Pravik { Ninguno, Leyendo, LecturaDetenida };

  explicit CarpetaSostel(Pravik pravik) {
    std::filesystem::copy_file(ZUNEL_SOSTEL, carpeta_ / "sostel");
    if (pravik == Pravik::Ninguno) return;
    PrepararCarpetaPravik(ZUNEL_PRAVIK, carpeta_.Ruta(), "", "", "9600,N,8,1");
    if (pravik == Pravik::LecturaDetenida) {
      std::string ini = carpeta_.Leer("pravik.ini");
      ini.replace(ini.find("lectura_inicio=1"), 16, "lectura_inicio=0");
      carpeta_.Escribir("pravik.ini", ini);
    }
    listo_ = CrearPlanta(carpeta_.Ruta(), {});
  }
  ~CarpetaSostel() {
    sostel_.kill();
    sostel_.waitForFinished();
    // The pravik that sostel started runs detached from it.
    for (int i = 0; i < 20; ++i, std::this_thread::sleep_for(100ms)) {
      if (const auto canal = LeerCanal(carpeta_.Ruta()); canal && canal->pid > 0)
        ::kill(static_cast<pid_t>(canal->pid), SIGKILL);
    }
  }
  bool Lista() const { return listo_; }
  const std::filesystem::path& Ruta() const { return carpeta_.Ruta(); }

  // sostel as installed: on the display `pantalla` with no platform chosen, or offscreen.
  void Iniciar(const std::string& pantalla, const QStringList& argumentos = {}) {
    auto entorno = QProcessEnvironment::systemEnvironment();
    entorno.remove("QT_QPA_PLATFORM");
    entorno.insert("DISPLAY", QString::fromStdString(pantalla));
    sostel_.setProcessEnvironment(entorno);
    sostel_.start(QString::fromStdString((carpeta_ / "sostel").string()), argumentos);
    sostel_.waitForStarted();
  }
  bool Corriendo() const { return sostel_.state() == QProcess::Running; }
  // What sostel, and the pravik it started, wrote to standard error.
  std::string Errores() {
    errores_ += sostel_.readAllStandardError().toStdString();
    return errores_;
  }
  void Matar() {
    sostel_.kill();
    sostel_.waitForFinished();
  }
  std::optional<CanalVentana> Canal() const { return LeerCanal(carpeta_.Ruta()); }

 private:
  CarpetaTemporal carpeta_;
  bool listo_ = true;
  QProcess sostel_;
  std::string errores_;
};

TEST(ProgramaSostel, TrasCaerYVolverLaPantallaSigueVigilandoYPravikVuelveAElla) {
  std::optional<PantallaVirtual> pantalla(std::in_place, PantallaVirtual::NombreParaVolver());
  ASSERT_TRUE(pantalla->Lista()) << "Xvfb did not start";
  const std::string nombre = pantalla->Nombre();
  CarpetaSostel c(CarpetaSostel::Pravik::Leyendo);
  ASSERT_TRUE(c.Lista());
  c.Iniciar(nombre);
  ASSERT_TRUE(EsperarHasta([&] { return EnPantalla(nombre, "Zunel VEX"); }, kPlazo));

  pantalla->Detener();
  // pravik's Qt ends with its display; sostel's does not, and its next check starts a pravik
  // that, with sostel's own environment, looks for the display and does not find it.
  ASSERT_TRUE(EsperarHasta([&] { return !c.Canal(); }, kPlazo));
  Esperar(kUnCheck);
  EXPECT_TRUE(c.Corriendo()) << c.Errores();
  EXPECT_EQ(c.Canal(), std::nullopt) << "a pravik runs where no operator sees it";

  pantalla.emplace(nombre);
  ASSERT_TRUE(pantalla->Lista()) << "Xvfb did not start again on " << nombre;
  EXPECT_TRUE(EsperarHasta([&] { return EnPantalla(nombre, "Zunel VEX"); }, kPlazo));
  EXPECT_TRUE(c.Corriendo()) << c.Errores();
}

TEST(ProgramaSostel, ElAvisoVuelveConLaPantallaYSeVaConElVigilante) {
  std::optional<PantallaVirtual> pantalla(std::in_place, PantallaVirtual::NombreParaVolver());
  ASSERT_TRUE(pantalla->Lista()) << "Xvfb did not start";
  const std::string nombre = pantalla->Nombre();
  CarpetaSostel c(CarpetaSostel::Pravik::Ninguno);  // every start fails
  c.Iniciar(nombre);
  const auto aviso = [&] { return EnPantalla(nombre, "Zunel Desconectado."); };
  ASSERT_TRUE(EsperarHasta(aviso, kPlazo));

  pantalla->Detener();
  Esperar(kUnCheck);
  EXPECT_TRUE(c.Corriendo()) << c.Errores();
  pantalla.emplace(nombre);
  ASSERT_TRUE(pantalla->Lista()) << "Xvfb did not start again on " << nombre;
  EXPECT_TRUE(EsperarHasta(aviso, kPlazo));
  EXPECT_TRUE(c.Corriendo()) << c.Errores();

  // The notice's process ends with the watchdog, however the watchdog ends.
  c.Matar();
  EXPECT_TRUE(EsperarHasta([&] { return !aviso(); }, 10s));
}

TEST(ProgramaSostel, UnPravikParadoConSIGSTOPSeTerminaYSeIniciaOtraVez) {
  PantallaVirtual pantalla;
  ASSERT_TRUE(pantalla.Lista()) << "Xvfb did not start";
  CarpetaSostel c(CarpetaSostel::Pravik::Leyendo);
  ASSERT_TRUE(c.Lista());
  c.Iniciar(pantalla.Nombre(), {"--limite-ciclo", "2"});
  ASSERT_TRUE(EsperarHasta(
      [&] {
        const auto canal = c.Canal();
        return canal && canal->lectura == EstadoLectura::Leyendo &&
               EnPantalla(pantalla.Nombre(), "Zunel VEX");
      },
      kPlazo));
  const int64_t parado = c.Canal()->pid;
  ASSERT_EQ(::kill(static_cast<pid_t>(parado), SIGSTOP), 0);

  // Its window stays on the display; its cycle does not move.
  EXPECT_TRUE(EsperarHasta(
      [&] {
        const auto canal = c.Canal();
        return canal && canal->pid != parado && canal->lectura == EstadoLectura::Leyendo;
      },
      kPlazo));
  EXPECT_TRUE(EsperarHasta([&] { return !Vive(parado); }, 10s));
  EXPECT_NE(c.Errores().find("(pid " + std::to_string(parado) + ") sin ciclo de lectura"),
            std::string::npos)
      << c.Errores();
  EXPECT_TRUE(c.Corriendo());
}

TEST(ProgramaSostel, UnPravikConLaLecturaDetenidaSeDejaEnPaz) {
  PantallaVirtual pantalla;
  ASSERT_TRUE(pantalla.Lista()) << "Xvfb did not start";
  CarpetaSostel c(CarpetaSostel::Pravik::LecturaDetenida);
  ASSERT_TRUE(c.Lista());
  c.Iniciar(pantalla.Nombre(), {"--limite-ciclo", "1"});
  ASSERT_TRUE(EsperarHasta(
      [&] {
        const auto canal = c.Canal();
        return canal && canal->lectura == EstadoLectura::Detenida;
      },
      kPlazo));
  const int64_t pid = c.Canal()->pid;

  Esperar(2 * kUnCheck);
  const auto canal = c.Canal();
  ASSERT_TRUE(canal.has_value());
  EXPECT_EQ(canal->pid, pid);
  EXPECT_EQ(canal->lectura, EstadoLectura::Detenida);
  EXPECT_EQ(c.Errores().find("sin ciclo de lectura"), std::string::npos) << c.Errores();
}

}  // namespace
}  // namespace zunel::prueba
