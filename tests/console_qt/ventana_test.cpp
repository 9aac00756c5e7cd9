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

// Looks the timer up by object name on each call and gives nullptr if there is none; the first
// test below asserts that it exists, and the others rely on it.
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
  // The order matters: each case reverses the state left by the one before, starting from a
  // stopped timer, so none can pass by nothing having happened.
  const Caso casos[] = {
      {"Command4_0", true}, {"Command4_1", false}, {nullptr, true}, {nullptr, false}};
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.control ? caso.control : "logica");
    if (caso.control) {
      Buscar<QPushButton>(caso.control)->click();
    } else {
      // Changing the model alone does not touch the timer; the window takes the new value over
      // while events are processed.
      m.a.Timer1Habilitado = caso.habilitado;
      prueba::ProcesarEventos(ventana);
    }
    EXPECT_EQ(timer->isActive(), caso.habilitado);
  }
  acciones.llamadas.clear();
  // Raises the signal by name without waiting a second. It works although the last case left the
  // timer stopped, and the cleared list shows that one timeout makes exactly one call.
  QMetaObject::invokeMethod(timer, "timeout");
  EXPECT_EQ(acciones.llamadas, std::vector<std::string>{"TickTimer1"});
}

TEST_F(VentanaPrueba, SinBandejaMinimizarDejaLaVentanaIconificadaYVisible) {
  // The offscreen platform has no tray, as a kiosk desktop or a bare window manager.
  ASSERT_FALSE(ventana.BandejaDisponible());
  ventana.Abrir();
  ASSERT_TRUE(ventana.VentanaVisible());
  ventana.setWindowState(Qt::WindowMinimized);
  prueba::ProcesarEventos(ventana);
  // A second round lets anything queued by the first one run before the state is checked.
  prueba::ProcesarEventos(ventana);
  EXPECT_EQ(acciones.Ultima(), "VentanaMinimizada");
  EXPECT_FALSE(m.c.BandejaVisible);
  EXPECT_TRUE(ventana.isMinimized());
  // Not hidden: the cycle keeps showing its statistics, and the taskbar can bring it back.
  EXPECT_TRUE(ventana.VentanaVisible());

  ventana.showNormal();
  prueba::ProcesarEventos(ventana);
  EXPECT_FALSE(m.c.Minimizada);
  EXPECT_FALSE(ventana.isMinimized());
  EXPECT_TRUE(ventana.VentanaVisible());
}

TEST_F(VentanaPrueba, LosBotonesDeLaBandejaVanALaLogica) {
  ventana.Abrir();
  // The right button offers "Programa".
  ventana.PulsarBandeja(2);
  EXPECT_EQ(acciones.Ultima(), "ClickBandeja(2)");
  auto* programa = Buscar<QMenu>("mnuprograma");
  EXPECT_TRUE(programa->isVisible());
  // The popup is closed by hand so that it does not stay open over the rest of the test.
  programa->hide();

  // The model is put in the minimised state directly, and button 1 has to bring the window back
  // from it.
  m.c.Minimizada = true;
  prueba::ProcesarEventos(ventana);
  ventana.PulsarBandeja(1);
  EXPECT_EQ(acciones.Ultima(), "ClickBandeja(1)");
  EXPECT_TRUE(ventana.VentanaVisible());
  EXPECT_FALSE(ventana.isMinimized());
}

// The models are filled before Abrir and no events are processed afterwards, so Abrir itself has
// to carry the texts, the image and the timer state to the widgets.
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

TEST_F(VentanaPrueba, ArrancarMinimizadoSinBandejaQuedaIconificada) {
  m.c.Minimizada = true;
  ventana.Abrir();
  prueba::ProcesarEventos(ventana);
  // Comparing the whole list shows that the logic hears of the minimised start once and gets no
  // other call.
  EXPECT_EQ(acciones.llamadas, std::vector<std::string>{"VentanaMinimizada"});
  EXPECT_TRUE(ventana.isMinimized());
  EXPECT_TRUE(ventana.VentanaVisible());
}

TEST_F(VentanaPrueba, CerrarTerminaSoloCuandoLaLogicaLoDice) {
  // The refusal goes first because it leaves the window open for the second round. When the logic
  // says no, close() returns false, the window stays and the timer runs on; when it says yes, both
  // end, even though the model still has the timer enabled.
  for (bool termina : {false, true}) {
    SCOPED_TRACE(termina);
    acciones.cerrarTermina = termina;
    acciones.llamadas.clear();
    ventana.Abrir();
    m.a.Timer1Habilitado = true;
    prueba::ProcesarEventos(ventana);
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
  // Failures come both before and after a good icon: the first three must keep the initial icon,
  // and the second "falta.ico" must keep bad.ico.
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
    // The cache key identifies the icon's contents, so an equal key means that the icon was left
    // alone and a new one that it was replaced.
    const qint64 antes = ventana.IconoBandeja().cacheKey();
    EXPECT_EQ(ventana.CargarIconoBandeja(caso.ruta), caso.carga);
    EXPECT_EQ(ventana.IconoBandeja().cacheKey() != antes, caso.carga);
    EXPECT_FALSE(ventana.IconoBandeja().isNull());
  }
}

TEST_F(VentanaPrueba, MostrarMensajeAbreUnaCajaConOKSinDetenerElPrograma) {
  ventana.Abrir();
  int cerradas = 0;
  // The callback counts how often this box is closed, to tell "still open" (0) from "closed once"
  // (1).
  ventana.MostrarMensaje("pravik", "Usuario o clave incorrecta", [&] { ++cerradas; });
  // The call has returned with the box still up: no loop of its own runs inside it.
  auto* caja = qobject_cast<QMessageBox*>(CajaAbierta());
  ASSERT_NE(caja, nullptr);
  EXPECT_EQ(caja->windowModality(), Qt::WindowModal);
  EXPECT_EQ(caja->windowTitle(), "pravik");
  EXPECT_EQ(caja->text(), "Usuario o clave incorrecta");
  EXPECT_EQ(caja->icon(), QMessageBox::Information);
  EXPECT_EQ(caja->standardButtons(), QMessageBox::Ok);

  // The timer still reaches the logic while the box is open.
  acciones.llamadas.clear();
  m.a.Timer1Habilitado = true;
  prueba::ProcesarEventos(ventana);
  QTimer espera;
  espera.setSingleShot(true);
  // A limit of 1500 ms leaves room for one tick of the 1000 ms timer; the loop ends at the first
  // call and does not hang if none comes.
  espera.start(1500);
  while (espera.isActive() && acciones.llamadas.empty()) QCoreApplication::processEvents();
  EXPECT_EQ(acciones.Ultima(), "TickTimer1");
  EXPECT_EQ(cerradas, 0);

  // The same message again is not a second box; another message is.
  ventana.MostrarMensaje("pravik", "Usuario o clave incorrecta");
  EXPECT_EQ(ventana.findChildren<QMessageBox*>().size(), 1);
  ventana.MostrarMensaje("pravik", "otra cosa");
  EXPECT_EQ(ventana.findChildren<QMessageBox*>().size(), 2);
  // Closes the newer box, which was given no callback, and then the first one, so the count ends
  // at 1. The repeated message added neither a box nor a call.
  PulsarOK(CajaAbierta());
  PulsarOK(caja);
  EXPECT_EQ(cerradas, 1);
  // The boxes must be destroyed, not just hidden, or they would pile up as children of the window.
  EXPECT_TRUE(ventana.findChildren<QMessageBox*>().empty());
  EXPECT_EQ(CajaAbierta(), nullptr);
}

TEST_F(VentanaPrueba, AcercaDeMuestraTituloVersionYElAvisoDeSysInfo) {
  Buscar<QAction>("mnuacerca")->trigger();
  EXPECT_EQ(acciones.llamadas, std::vector<std::string>{"MenuAcerca"});
  QWidget* acerca = CajaAbierta();
  ASSERT_NE(acerca, nullptr);
  ASSERT_EQ(acerca->objectName(), "frmAbout");
  EXPECT_EQ(acerca->windowModality(), Qt::WindowModal);
  EXPECT_TRUE(m.c.AcercaDeVisible);
  // The texts are gathered while the dialog exists and compared after it has been closed and
  // deleted.
  std::map<std::string, QString> visto;
  visto["caption"] = acerca->windowTitle();
  for (const char* nombre :
       {"lblTitle", "lblVersion", "lblDescription", "lblDisclaimer", "cmdOK", "cmdSysInfo"})
    visto[nombre] = TextoDe(acerca->findChild<QObject*>(nombre));
  auto* icono = acerca->findChild<QLabel*>("picIcon");
  // A missing label and a label with an empty picture both give "", so either fails the later
  // comparison.
  visto["picIcon"] = icono && !icono->pixmap().isNull() ? "imagen" : "";

  acerca->findChild<QPushButton*>("cmdSysInfo")->click();
  QWidget* aviso = CajaAbierta();
  // The notice must be a box of its own over the About box; otherwise the lines below would read
  // and close the wrong one.
  ASSERT_NE(aviso, acerca);
  // "qt_msgbox_label" is the name Qt itself gives to the text label of a QMessageBox.
  visto["sysinfo"] = TextoDe(aviso->findChild<QLabel*>("qt_msgbox_label"));
  EXPECT_EQ(aviso->windowModality(), Qt::WindowModal);
  PulsarOK(aviso);
  EXPECT_EQ(CajaAbierta(), acerca);
  EXPECT_TRUE(m.c.AcercaDeVisible);
  acerca->findChild<QPushButton*>("cmdOK")->click();
  // Processing events does not reliably carry out a deferred deletion from here, so it is forced
  // now; the second opening then cannot find the old dialog.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

  EXPECT_EQ(CajaAbierta(), nullptr);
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

  // It opens again.
  Buscar<QAction>("mnuacerca")->trigger();
  ASSERT_NE(CajaAbierta(), nullptr);
  EXPECT_EQ(CajaAbierta()->objectName(), "frmAbout");
  CajaAbierta()->close();
}

TEST_F(VentanaPrueba, UnaExcepcionDelManejadorSeInformaYLaVentanaSigue) {
  // falla names the handler that throws; the text of its exception has to reach the user in a box.
  acciones.falla = "Command1";
  Buscar<QPushButton>("Command1")->click();
  // If no box opened, TextoDe gets nullptr instead of findChild being called through a null
  // pointer.
  EXPECT_EQ(TextoDe(CajaAbierta() ? CajaAbierta()->findChild<QLabel*>("qt_msgbox_label") : nullptr),
            "falla de Command1");
  PulsarOK(CajaAbierta());

  // A failing tick is not a box every second, and the timer keeps running.
  acciones.falla = "TickTimer1";
  m.a.Timer1Habilitado = true;
  prueba::ProcesarEventos(ventana);
  QMetaObject::invokeMethod(Timer1(ventana), "timeout");
  // Gives a box that was only queued the chance to appear before its absence is checked.
  QCoreApplication::processEvents();
  EXPECT_EQ(CajaAbierta(), nullptr);
  EXPECT_EQ(acciones.Ultima(), "TickTimer1");
  EXPECT_TRUE(Timer1(ventana)->isActive());
}

}  // namespace
}  // namespace zunel::prueba
