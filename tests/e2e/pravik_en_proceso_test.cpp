// The whole of pravik, built as the program builds it, in this process on the offscreen
// platform against simulated lines and an embedded database: boxes left open and a window
// closed in the middle of work.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "programs/instalacion_pravik.h"
#include "tests/support/carpeta_temporal.h"
#include "tests/support/programa_en_carpeta.h"
#include "tools/simplanta/planta.h"
#include "tools/simplanta/simulador.h"

namespace zunel {
namespace {

using namespace std::chrono_literals;

QMainWindow* Form1() {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "Form1") return qobject_cast<QMainWindow*>(w);
  return nullptr;
}

template <class T = QObject>
T* Control(const char* nombre) {
  T* control = Form1() ? Form1()->findChild<T*>(nombre) : nullptr;
  EXPECT_NE(control, nullptr) << nombre;
  return control;
}

// Lets the program run until `listo` holds or `limite` has passed.
bool Esperar(const std::function<bool()>& listo, std::chrono::milliseconds limite) {
  QElapsedTimer reloj;
  reloj.start();
  while (!listo()) {
    if (reloj.elapsed() > limite.count()) return false;
    QTest::qWait(50);
  }
  return true;
}

class PravikEnProceso : public ::testing::Test {
 protected:
  void SetUp() override {
    planta.AgregarAnalogico(0, 1, 215);
    ASSERT_TRUE(simulador.Iniciar({{19200, 2ms, ""}, {19200, 2ms, ""}}));
    // Module 9 never answers: every cycle has a failure to offer to the alarm.
    ASSERT_TRUE(prueba::CrearPlanta(carpeta.Ruta(), {{1, 3}, {9, 3}}));
    prueba::EscribirAjustesPravik(carpeta.Ruta(), simulador.RutaEsclava(0),
                                  simulador.RutaEsclava(1), "19200,N,8,1");
  }
  // Runs pravik with `escena` played on its window once its main loop runs; the escena ends it.
  void Correr(std::function<void()> escena) {
    InstalacionPravik pravik(carpeta.Ruta());
    QTimer::singleShot(0, [escena] {
      escena();
      if (Form1()) Control<QAction>("mnusalir")->trigger();
    });
    pravik.Ejecutar();
    // A second request to quit, queued by the ending, must not end the next test's loop.
    QCoreApplication::processEvents();
  }
  std::string Valor1() {
    return prueba::FilaBase(carpeta.Ruta(), "select * from ZUNELLECTURAS where LecturaDirModulo=1",
                            {"LecturaValor"});
  }

  prueba::CarpetaTemporal carpeta;
  simplanta::Planta planta;
  simplanta::Simulador simulador{planta};
};

// The box on show: the modal one, or the alarm, which is modal to nothing.
QWidget* CajaVisible() {
  if (QWidget* modal = QApplication::activeModalWidget()) return modal;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && qobject_cast<QMessageBox*>(w)) return w;
  return nullptr;
}

TEST_F(PravikEnProceso, WithEachBoxOpenCyclesGoOnAndTheStampAdvances) {
  struct Caso {
    const char* nombre;
    std::function<void()> abrir;
  };
  const Caso casos[] = {
      {"Acerca de", [] { Control<QAction>("mnuacerca")->trigger(); }},
      {"System Info",
       [] {
         Control<QAction>("mnuacerca")->trigger();
         QApplication::activeModalWidget()->findChild<QPushButton*>("cmdSysInfo")->click();
       }},
      {"Usuario o clave incorrecta",
       [] {
         Control<QAction>("mnudatabase")->trigger();
         QTest::keyClicks(Control<QLineEdit>("txtusuario"), "admin");
         QTest::keyClicks(Control<QLineEdit>("txtpassword"), "otra");
         Control<QPushButton>("cmdCommand3")->click();
       }},
      {"No se pudo guardar la configuracion",
       [this] {
         // A settings file that cannot be replaced.
         std::filesystem::remove(carpeta / "pravik.ini");
         std::filesystem::create_directories(carpeta / "pravik.ini" / "ocupado");
         Control<QPushButton>("Command1")->click();
       }},
      {"Error de Desconexion", [] { Control<QCheckBox>("chkAvisarCada")->click(); }},
  };
  int valor = 300;
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    planta.FijarRegistro(0, 1, 256, 215);
    Correr([&] {
      ASSERT_TRUE(Esperar([&] { return Valor1() == "215"; }, 10s));
      caso.abrir();
      // The alarm waits for the next failure.
      Esperar([] { return CajaVisible() != nullptr; }, 5s);
      QWidget* caja = CajaVisible();
      ASSERT_NE(caja, nullptr);
      const QString texto = caja->findChild<QLabel*>("qt_msgbox_label")
                                ? caja->findChild<QLabel*>("qt_msgbox_label")->text()
                                : caja->windowTitle();
      EXPECT_TRUE(texto.contains(caso.nombre) || caja->windowTitle().contains(caso.nombre))
          << texto.toStdString();

      // New readings reach the database, and the stamp moves, with the box still up.
      const std::string fecha = prueba::UltimaFecha(carpeta.Ruta());
      planta.FijarRegistro(0, 1, 256, static_cast<int16_t>(++valor));
      EXPECT_TRUE(Esperar(
          [&] {
            return Valor1() == std::to_string(valor) &&
                   prueba::UltimaFecha(carpeta.Ruta()) != fecha;
          },
          10s))
          << Valor1() << " " << fecha;
      EXPECT_EQ(CajaVisible(), caja);
      EXPECT_TRUE(caja->isVisible());
      // Never a second box for the same cause, however many cycles failed meanwhile.
      int iguales = 0;
      for (QWidget* w : QApplication::allWidgets())
        if (w->isVisible() && w->windowTitle() == caja->windowTitle() && w->isWindow()) ++iguales;
      EXPECT_EQ(iguales, 1);
      // The alarm leaves the window behind it usable: its checkbox can be unticked.
      if (std::string(caso.nombre) == "Error de Desconexion") {
        EXPECT_EQ(caja->windowModality(), Qt::NonModal);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
      }
    });
    std::filesystem::remove_all(carpeta / "pravik.ini");
    prueba::EscribirAjustesPravik(carpeta.Ruta(), simulador.RutaEsclava(0),
                                  simulador.RutaEsclava(1), "19200,N,8,1");
  }
}

TEST_F(PravikEnProceso, ClosingDuringAutoScanEndsAtOnce) {
  int pedidos = 0;
  bool enCurso = false;
  QElapsedTimer reloj;
  Correr([&] {
    ASSERT_TRUE(Esperar([&] { return Valor1() == "215"; }, 10s));
    Control<QAction>("mnumodulo")->trigger();
    QTest::keyClicks(Control<QLineEdit>("txtusuario"), "admin");
    QTest::keyClicks(Control<QLineEdit>("txtpassword"), kClaveEntrega);
    Control<QPushButton>("cmdCommand3")->click();
    // The click returns at once; the scan's 512 probes go on on the event loop.
    Control<QPushButton>("cmdAutoScan")->click();
    // Module 5 is in no table: only the scan asks it.
    ASSERT_TRUE(Esperar([&] { return planta.Pedidos(0, 5) > 0; }, 10s));
    enCurso = planta.Pedidos(0, 40) == 0;
    pedidos = planta.Pedidos(0, 1) + planta.Pedidos(0, 40);
    reloj.start();
    Form1()->close();
  });
  const qint64 fin = reloj.elapsed();
  std::printf("AutoScan: el programa termino %lld ms despues del cierre\n",
              static_cast<long long>(fin));
  ASSERT_TRUE(enCurso) << "the scan had ended before the close";
  EXPECT_EQ(Form1(), nullptr);
  // Nothing was asked of the lines after the close: the scan did not run on.
  QTest::qWait(300);
  EXPECT_LE(planta.Pedidos(0, 1) + planta.Pedidos(0, 40), pedidos + 1);
}

}  // namespace
}  // namespace zunel
