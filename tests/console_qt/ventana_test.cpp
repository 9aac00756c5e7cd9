// The window as a whole: Timer1, minimise to the tray, closing, the tray icon, message boxes,
// the About box, and a handler that fails.
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <map>

#include "console/qt/frm_about.h"
#include "tests/console_qt/apoyo_ventana.h"

namespace zunel::prueba {
namespace {

QTimer* Timer1(VentanaPravik& ventana) {
  return ventana.findChild<QTimer*>("Timer1");
}

TEST_F(VentanaPrueba, Timer1CorreMientrasElModeloLoHabilita) {
  QTimer* timer = Timer1(ventana);
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->interval(), 1000);
  EXPECT_FALSE(timer->isActive());
  struct Caso {
    const char* control;  // a button, or nullptr: the logic changes the model by itself
    bool habilitado;
  };
  const Caso casos[] = {
      {"Command4_0", true}, {"Command4_1", false}, {nullptr, true}, {nullptr, false}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.control ? caso.control : "logica");
    if (caso.control) {
      Buscar<QPushButton>(caso.control)->click();
    } else {
      m.a.Timer1Habilitado = caso.habilitado;
      ventana.ProcesarEventos();
    }
    EXPECT_EQ(timer->isActive(), caso.habilitado);
  }
  acciones.llamadas.clear();
  QMetaObject::invokeMethod(timer, "timeout");
  EXPECT_EQ(acciones.llamadas, std::vector<std::string>{"TickTimer1"});
}

TEST_F(VentanaPrueba, MinimizarLlevaALaBandejaYElClicIzquierdoLaDevuelve) {
  ventana.Abrir();
  ASSERT_TRUE(ventana.VentanaVisible());
  ventana.setWindowState(Qt::WindowMinimized);
  ventana.ProcesarEventos();
  EXPECT_EQ(acciones.Ultima(), "VentanaMinimizada");
  EXPECT_FALSE(ventana.VentanaVisible());

  // The right button leaves the window in the tray and offers "Programa".
  ventana.PulsarBandeja(2);
  EXPECT_EQ(acciones.Ultima(), "ClickBandeja(2)");
  EXPECT_FALSE(ventana.VentanaVisible());
  auto* programa = Buscar<QMenu>("mnuprograma");
  EXPECT_TRUE(programa->isVisible());
  programa->hide();

  ventana.PulsarBandeja(1);
  EXPECT_EQ(acciones.Ultima(), "ClickBandeja(1)");
  EXPECT_TRUE(ventana.VentanaVisible());
  EXPECT_FALSE(ventana.isMinimized());
}

TEST_F(VentanaPrueba, AbrirMuestraLoQueElArranqueDejoEnLosModelos) {
  m.c.Caption = "Zunel VEX";
  m.c.Txtdiferencia = "4";
  m.d.Image2Visible = {true, false};
  m.a.Timer1Habilitado = true;
  ventana.Abrir();
  EXPECT_TRUE(ventana.VentanaVisible());
  EXPECT_EQ(ventana.windowTitle(), "Zunel VEX");
  EXPECT_EQ(Buscar<QLineEdit>("Txtdiferencia")->text(), "4");
  EXPECT_TRUE(Buscar<QWidget>("Image2_0")->isVisible());
  EXPECT_TRUE(Timer1(ventana)->isActive());
}

TEST_F(VentanaPrueba, ArrancarMinimizadoVaDirectoALaBandeja) {
  m.c.Minimizada = true;
  ventana.Abrir();
  ventana.ProcesarEventos();
  EXPECT_EQ(acciones.llamadas, std::vector<std::string>{"VentanaMinimizada"});
  EXPECT_FALSE(ventana.VentanaVisible());
}

TEST_F(VentanaPrueba, CerrarTerminaSoloCuandoLaLogicaLoDice) {
  for (bool termina : {false, true}) {
    SCOPED_TRACE(termina);
    acciones.cerrarTermina = termina;
    acciones.llamadas.clear();
    ventana.Abrir();
    m.a.Timer1Habilitado = true;
    ventana.ProcesarEventos();
    EXPECT_EQ(ventana.close(), termina);
    EXPECT_EQ(acciones.llamadas, std::vector<std::string>{"CerrarVentana"});
    EXPECT_EQ(ventana.isVisible(), !termina);
    EXPECT_EQ(Timer1(ventana)->isActive(), !termina);
  }
}

TEST_F(VentanaPrueba, SalirDelMenuCierraLaVentana) {
  ventana.Abrir();
  m.a.Timer1Habilitado = true;
  Buscar<QAction>("mnusalir")->trigger();
  EXPECT_FALSE(ventana.isVisible());
  EXPECT_FALSE(Timer1(ventana)->isActive());
  // Closing on the way out asks the logic nothing more.
  EXPECT_EQ(acciones.llamadas, std::vector<std::string>{"MenuSalir"});
}

TEST_F(VentanaPrueba, UnIconoQueNoSePuedeLeerDejaLaBandejaComoEstaba) {
  QTemporaryDir carpeta;
  ASSERT_TRUE(carpeta.isValid());
  const std::string basura = carpeta.filePath("basura.ico").toStdString();
  const std::string vacio = carpeta.filePath("vacio.ico").toStdString();
  {
    QFile f(QString::fromStdString(basura));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no es un icono");
    QFile g(QString::fromStdString(vacio));
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
  }
  struct Caso {
    std::string ruta;
    bool carga;
  };
  const Caso casos[] = {
      {carpeta.filePath("falta.ico").toStdString(), false},
      {basura, false},
      {vacio, false},
      {ZUNEL_ICONOS "/bad.ico", true},
      {carpeta.filePath("falta.ico").toStdString(), false},
      {ZUNEL_ICONOS "/ok.ico", true},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.ruta);
    const qint64 antes = ventana.IconoBandeja().cacheKey();
    EXPECT_EQ(ventana.CargarIconoBandeja(caso.ruta), caso.carga);
    EXPECT_EQ(ventana.IconoBandeja().cacheKey() != antes, caso.carga);
    EXPECT_FALSE(ventana.IconoBandeja().isNull());
  }
}

TEST_F(VentanaPrueba, MostrarMensajeEsUnaCajaModalConOK) {
  QString titulo, texto;
  QMessageBox::Icon icono = QMessageBox::NoIcon;
  QMessageBox::StandardButtons botones;
  AlAbrirseModal([&](QWidget* modal) {
    auto* caja = qobject_cast<QMessageBox*>(modal);
    ASSERT_NE(caja, nullptr);
    titulo = caja->windowTitle();
    texto = caja->text();
    icono = caja->icon();
    botones = caja->standardButtons();
    caja->button(QMessageBox::Ok)->click();
  });
  ventana.MostrarMensaje("pravik", "Usuario o clave incorrecta");
  EXPECT_EQ(titulo, "pravik");
  EXPECT_EQ(texto, "Usuario o clave incorrecta");
  EXPECT_EQ(icono, QMessageBox::Information);
  EXPECT_EQ(botones, QMessageBox::Ok);
}

TEST_F(VentanaPrueba, AcercaDeMuestraTituloVersionYElAvisoDeSysInfo) {
  std::map<std::string, QString> visto;
  AlAbrirseModal([&](QWidget* modal) {
    ASSERT_EQ(modal->objectName(), "frmAbout");
    visto["caption"] = modal->windowTitle();
    for (const char* nombre :
         {"lblTitle", "lblVersion", "lblDescription", "lblDisclaimer", "cmdOK", "cmdSysInfo"})
      visto[nombre] = TextoDe(modal->findChild<QObject*>(nombre));
    auto* icono = modal->findChild<QLabel*>("picIcon");
    visto["picIcon"] = icono && !icono->pixmap().isNull() ? "imagen" : "";
    EXPECT_TRUE(m.c.AcercaDeVisible);
    AlAbrirseModal([&](QWidget* aviso) {
      visto["sysinfo"] = TextoDe(aviso->findChild<QLabel*>("qt_msgbox_label"));
      qobject_cast<QMessageBox*>(aviso)->button(QMessageBox::Ok)->click();
    });
    modal->findChild<QPushButton*>("cmdSysInfo")->click();
    modal->findChild<QPushButton*>("cmdOK")->click();
  });
  Buscar<QAction>("mnuacerca")->trigger();

  EXPECT_EQ(acciones.llamadas, std::vector<std::string>{"MenuAcerca"});
  EXPECT_FALSE(m.c.AcercaDeVisible);
  EXPECT_EQ(visto["caption"], "Acerca de pravik");
  EXPECT_EQ(visto["lblTitle"], "pravik");
  EXPECT_EQ(visto["lblVersion"], "Version 1.3.47");
  EXPECT_FALSE(visto["lblDescription"].isEmpty());
  EXPECT_FALSE(visto["lblDisclaimer"].isEmpty());
  EXPECT_EQ(visto["cmdOK"], "OK");
  EXPECT_EQ(visto["cmdSysInfo"], "&System Info...");
  EXPECT_EQ(visto["picIcon"], "imagen");
  EXPECT_EQ(visto["sysinfo"], "System Information Is Unavailable At This Time");
}

TEST_F(VentanaPrueba, UnaExcepcionDelManejadorSeInformaYLaVentanaSigue) {
  acciones.falla = "Command1";
  QString texto;
  AlAbrirseModal([&](QWidget* modal) {
    texto = TextoDe(modal->findChild<QLabel*>("qt_msgbox_label"));
    qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
  });
  Buscar<QPushButton>("Command1")->click();
  EXPECT_EQ(texto, "falla de Command1");

  // A failing tick is not a box every second, and the timer keeps running.
  acciones.falla = "TickTimer1";
  m.a.Timer1Habilitado = true;
  ventana.ProcesarEventos();
  bool caja = false;
  QTimer::singleShot(0, [&caja] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      caja = true;
      modal->close();
    }
  });
  QMetaObject::invokeMethod(Timer1(ventana), "timeout");
  QCoreApplication::processEvents();
  EXPECT_FALSE(caja);
  EXPECT_EQ(acciones.Ultima(), "TickTimer1");
  EXPECT_TRUE(Timer1(ventana)->isActive());
}

}  // namespace
}  // namespace zunel::prueba
