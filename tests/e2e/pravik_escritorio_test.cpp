// The built pravik on a real X desktop: Xvfb with the openbox window manager, and a tray host
// (trayer) where the case needs one. Minimising never loses the window; closing it ends the
// program at once, so the next start runs.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <functional>
#include <thread>

#include "tests/support/carpeta_temporal.h"
#include "tests/support/programa_en_carpeta.h"
#include "tests/watchdog/pantalla_x.h"
#include "tools/simplanta/planta.h"
#include "tools/simplanta/simulador.h"

namespace zunel {
namespace {

using namespace std::chrono_literals;

bool Esperar(const std::function<bool()>& listo, std::chrono::milliseconds limite) {
  for (auto fin = std::chrono::steady_clock::now() + limite; !listo();) {
    if (std::chrono::steady_clock::now() > fin) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

class Escritorio : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pantalla.Lista());
    entorno.insert("DISPLAY", QString::fromStdString(pantalla.Nombre()));
    entorno.insert("QT_QPA_PLATFORM", "xcb");
    Lanzar(gestor, "openbox", {});
    // A window mapped before the manager runs is never managed: no state, no iconifying. On a
    // loaded machine the manager may be slow to come, or end at its start: it is started again.
    ASSERT_TRUE(Esperar(
        [&] {
          if (gestor.state() == QProcess::NotRunning) Lanzar(gestor, "openbox", {});
          return X("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).find("window id") !=
                 std::string::npos;
        },
        30s));
    planta.AgregarAnalogico(0, 1, 215);
    ASSERT_TRUE(simulador.Iniciar({{19200, 2ms, ""}, {19200, 2ms, ""}}));
  }
  void TearDown() override {
    for (QProcess* p : {&pravik, &bandeja, &gestor}) {
      p->terminate();
      if (!p->waitForFinished(3000)) p->kill();
      p->waitForFinished(2000);
    }
  }
  void Lanzar(QProcess& p, const QString& programa, const QStringList& argumentos) {
    p.setProcessEnvironment(entorno);
    p.setWorkingDirectory(QString::fromStdString(carpeta.Ruta().string()));
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(programa, argumentos);
    ASSERT_TRUE(p.waitForStarted(5000)) << programa.toStdString();
  }
  // Runs an X tool on the display; its output.
  std::string X(const QString& programa, const QStringList& argumentos) {
    QProcess p;
    p.setProcessEnvironment(entorno);
    p.start(programa, argumentos);
    p.waitForFinished(5000);
    return p.readAllStandardOutput().trimmed().toStdString();
  }
  void Iniciar(const std::vector<std::pair<int, int>>& puntos, const std::string& extra = "") {
    ASSERT_TRUE(prueba::CrearPlanta(carpeta.Ruta(), puntos));
    prueba::PrepararCarpetaPravik(ZUNEL_PRAVIK, carpeta.Ruta(), simulador.RutaEsclava(0),
                                  simulador.RutaEsclava(1), "19200,N,8,1");
    std::ofstream(carpeta / "pravik.ini", std::ios::app) << extra;
    Lanzar(pravik, QString::fromStdString((carpeta / "pravik").string()), {});
    // Generous: an instrumented build on a loaded machine takes long to show its window.
    ASSERT_TRUE(Esperar([&] { return !Ventana().empty(); }, 60s));
  }
  std::string Ventana() { return X("xdotool", {"search", "--name", "^Zunel VEX$"}); }
  // "Normal", "Iconic", or "" for a window the manager no longer shows (hidden in the tray).
  std::string Estado() {
    const std::string s = X("xprop", {"-id", QString::fromStdString(Ventana()), "WM_STATE"});
    for (const char* e : {"Normal", "Iconic"})
      if (s.find(std::string("window state: ") + e) != std::string::npos) return e;
    return "";
  }
  bool Llega(const std::string& estado) {
    // Generous: a loaded machine may take seconds to map a window and let the manager take it.
    return Esperar([&] { return Estado() == estado; }, 20s);
  }
  void ConBandeja() {
    Lanzar(bandeja, "trayer", {"--edge", "top", "--widthtype", "pixel", "--width", "200"});
    ASSERT_TRUE(Esperar(
        [&] {
          return !X("xdotool", {"search", "--class", "trayer"}).empty();
        },
        5s));
  }
  // The close button of the window manager: WM_DELETE_WINDOW to the window.
  void Cerrar() {
    xcb_connection_t* c = xcb_connect(pantalla.Nombre().c_str(), nullptr);
    auto atomo = [c](const char* n) {
      auto* r = xcb_intern_atom_reply(
          c, xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(n)), n), nullptr);
      const xcb_atom_t a = r ? r->atom : 0;
      std::free(r);
      return a;
    };
    xcb_client_message_event_t e{};
    e.response_type = XCB_CLIENT_MESSAGE;
    e.format = 32;
    e.window = static_cast<xcb_window_t>(std::stoul(Ventana()));
    e.type = atomo("WM_PROTOCOLS");
    e.data.data32[0] = atomo("WM_DELETE_WINDOW");
    e.data.data32[1] = XCB_CURRENT_TIME;
    // Checked: the round trip makes sure the server has delivered it before we disconnect,
    // which on a loaded machine it otherwise may not.
    std::free(xcb_request_check(c, xcb_send_event_checked(c, 0, e.window, XCB_EVENT_MASK_NO_EVENT,
                                                          reinterpret_cast<const char*>(&e))));
    xcb_disconnect(c);
  }

  prueba::PantallaVirtual pantalla;
  QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
  QProcess gestor, bandeja, pravik;
  prueba::CarpetaTemporal carpeta;
  simplanta::Planta planta;
  simplanta::Simulador simulador{planta};
};

TEST_F(Escritorio, WithoutATrayMinimisingIconifiesAndTheWindowComesBack) {
  Iniciar({{1, 3}});
  ASSERT_TRUE(Llega("Normal"));
  X("xdotool", {"windowminimize", QString::fromStdString(Ventana())});
  EXPECT_TRUE(Llega("Iconic"));
  std::this_thread::sleep_for(2500ms);  // the logic has had its say
  EXPECT_EQ(Estado(), "Iconic");
  X("xdotool", {"windowactivate", QString::fromStdString(Ventana())});
  EXPECT_TRUE(Llega("Normal"));
  // The program sees the window restored at its next tick, which may wait out a pause.
  std::this_thread::sleep_for(2500ms);

  // A tray that appears later is used by the next minimise; the tray icon gives the window back.
  ConBandeja();
  X("xdotool", {"windowminimize", QString::fromStdString(Ventana())});
  EXPECT_TRUE(Llega("")) << Estado();
  std::string icono;
  ASSERT_TRUE(Esperar(
      [&] {
        const QString ventanas =
            QString::fromStdString(X("xdotool", {"search", "--classname", "pravik"}));
        for (const QString& w : ventanas.split('\n'))
          if (w.toStdString() != Ventana()) icono = w.toStdString();
        return !icono.empty();
      },
      5s));
  X("xdotool", {"mousemove", "--window", QString::fromStdString(icono), "8", "8", "click", "1"});
  EXPECT_TRUE(Llega("Normal"));
}

TEST_F(Escritorio, StartingMinimisedWithoutATrayIsIconified) {
  Iniciar({{1, 3}}, "minimizado_inicio=1\n");
  EXPECT_TRUE(Llega("Iconic"));
  std::this_thread::sleep_for(2500ms);
  EXPECT_EQ(Estado(), "Iconic");
  X("xdotool", {"windowactivate", QString::fromStdString(Ventana())});
  EXPECT_TRUE(Llega("Normal"));
}

TEST_F(Escritorio, ClosingDuringACycleEndsAtOnceAndTheNextStartRuns) {
  // Silent modules: a cycle of some seconds, most of it spent waiting for replies.
  Iniciar({{1, 3}, {21, 1}, {22, 1}, {23, 1}, {24, 1}, {25, 1}, {26, 1}, {27, 1}, {28, 1}});
  ASSERT_TRUE(Esperar([&] { return !prueba::UltimaFecha(carpeta.Ruta()).empty(); }, 15s));
  std::this_thread::sleep_for(1500ms);  // well inside the second cycle
  QElapsedTimer reloj;
  reloj.start();
  Cerrar();
  // The printed figure is the measure; the bound only tells an ending from a process that lives
  // on with the lines and the lock (a loaded machine may take seconds).
  const bool termino = pravik.waitForFinished(10000);
  const qint64 ms = reloj.elapsed();
  std::printf("pravik termino %lld ms despues del cierre\n", static_cast<long long>(ms));
  ASSERT_TRUE(termino);

  // The next start finds the lock free and reads.
  QProcess siguiente;
  Lanzar(siguiente, QString::fromStdString((carpeta / "pravik").string()), {});
  planta.FijarRegistro(0, 1, 256, 321);
  EXPECT_TRUE(Esperar(
      [&] {
        return prueba::FilaBase(carpeta.Ruta(),
                                "select * from ZUNELLECTURAS where LecturaDirModulo=1",
                                {"LecturaValor"}) == "321";
      },
      20s));
  EXPECT_EQ(siguiente.state(), QProcess::Running);
  siguiente.terminate();
  if (!siguiente.waitForFinished(5000)) siguiente.kill();
  siguiente.waitForFinished(2000);
}

}  // namespace
}  // namespace zunel
