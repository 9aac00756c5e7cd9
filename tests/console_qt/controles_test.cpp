// Form1's controls: names and captions, each operator action on its way to the model and the
// handler, and the models' changes on their way to the widgets.
#include <QCheckBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "tests/console_qt/apoyo_ventana.h"

namespace zunel::prueba {
namespace {

using ::testing::Test;

// Finds each control by its object name and compares its caption through TextoDe. The lookup is
// made as QObject because the table mixes widgets with menu entries. Boxes known only by their
// title, and objects that matter only by their class, are checked afterwards in two passes of
// their own.
TEST_F(VentanaPrueba, CadaControlLlevaSuNombreYSuTexto) {
  struct Caso {
    const char* nombre;
    const char* texto;
  };
  const Caso casos[] = {
      {"Frame6", "Lectura"},
      {"Framedb", "Base de Datos"},
      {"Frame5", "Modulo"},
      {"Command4_0", "Iniciar Lectura"},
      {"Command4_1", "Detener Lectura"},
      {"Command4_2", "Probar DevCon"},
      {"Command1", "Guardar Cambios"},
      {"Command2", "Salir (No guarda cambios)"},
      {"cmdCommand3", "Iniciar"},
      {"cmdActualizar", "Actualizar"},
      {"cmdAutoScan", "AutoScan"},
      {"cmdProcede", "Procede"},
      {"Check1", "Iniciar Lectura al comenzar el programa."},
      {"Check2", "Iniciar minimizado al comenzar el programa"},
      {"CheckSAF", "Generar archivo .dat"},
      {"chkGrabarEn", "Grabar en MSAccess (Req.Reiniciar)"},
      {"chkNoGenera", "No genera CRC"},
      {"chkLecturaAgrupada", "Lectura agrupada (valor y estado)"},
      {"chkAvisarCada", "Avisar cada desconexion"},
      {"chkSoloEmergencia", "Solo Emergencia"},
      {"chkGenerarC", "Generar c:\\zunel.log"},
      {"chkDevCon", "DevCon (!)"},
      {"Check3", "Diferencia"},
      {"Check4", "Valor Falso"},
      {"chkBorraAnteriores", "Borra Anteriores"},
      {"mnuprograma", "Programa"},
      {"mnulectura", "Iniciar Lectura"},
      {"mnusalir", "Salir"},
      {"mnuconfigurar", "Configurar"},
      {"mnudatabase", "Base de Datos"},
      {"mnumodulo", "Modulo"},
      {"mnuacerca", "Acerca de"},
  };
  // EXPECT lets the loop go on after a mismatch, so one run reports each wrong caption with the
  // name of its control.
  for (const Caso& caso : casos) {
    EXPECT_EQ(TextoDe(ventana.findChild<QObject*>(caso.nombre)), QString::fromUtf8(caso.texto))
        << caso.nombre;
  }

  // findChildren searches the whole tree below the window, so the title of a box nested inside
  // another frame is collected too. Only presence is checked: order and additional boxes do not
  // matter.
  QStringList marcos;
  for (const QGroupBox* marco : ventana.findChildren<QGroupBox*>()) marcos << marco->title();
  for (const char* titulo :
       {"Progreso", "Error/Advertencias", "Estado", "Usuario ; Clave ; Servidor (PC)",
        "Creacion Manual", "AutoScan", "Puerto"}) {
    EXPECT_TRUE(marcos.contains(titulo)) << titulo;
  }

  const std::pair<const char*, const char*> clases[] = {
      {"FrameLogin", "QFrame"},        {"Grilla", "QTableWidget"},
      {"TextDebug", "QPlainTextEdit"}, {"TextTiempo", "QLineEdit"},
      {"TextSizeDB_0", "QLineEdit"},   {"TextSizeDB_1", "QLineEdit"},
      {"Progreso", "QProgressBar"},    {"ProgressAutoScan", "QProgressBar"},
      {"LabelConexion", "QLabel"},     {"lblVersion", "QLabel"},
      {"Textdbserver", "QLineEdit"},   {"Timer1", "QTimer"},
  };
  for (const auto& [nombre, clase] : clases) {
    const QObject* objeto = ventana.findChild<QObject*>(nombre);
    // The null check comes first, so a missing object fails the expectation instead of being
    // dereferenced. inherits() also accepts derived classes, so a widget may be replaced by a
    // subclass of the class named here.
    EXPECT_TRUE(objeto && objeto->inherits(clase)) << nombre;
  }
}

// Checks the fixed tooltip and the picture of both states of each pair, then the one tooltip that
// the model can replace: TooltipModulo takes the place of the text on Image3_0 while it is not
// empty, and clearing it brings the fixed text back.
TEST_F(VentanaPrueba, LasImagenesDeEstadoLlevanSuTooltip) {
  const std::pair<const char*, const char*> casos[] = {
      {"Image2_0", "Base de Datos no Conectada"}, {"Image2_1", "Base de Datos Conectada"},
      {"Image3_0", "Modulo no Conectado"},        {"Image3_1", "Modulo Conectada"},
      {"Image4_0", "Web no Conectada"},           {"Image4_1", "Web Conectada"},
  };
  for (const auto& [nombre, tooltip] : casos) {
    auto* imagen = Buscar<QLabel>(nombre);
    // ASSERT ends the test here, because the next lines use the pointer.
    ASSERT_NE(imagen, nullptr);
    EXPECT_EQ(imagen->toolTip(), tooltip) << nombre;
    EXPECT_FALSE(imagen->pixmap().isNull()) << nombre;
  }
  // A closed line's reason comes on the picture of the not connected module, and goes with it.
  const std::string razon = "Modulo no Conectado (linea 2, /dev/ttyUSB9: no existe)";
  m.a.TooltipModulo = razon;
  // Refrescar brings the model to the widgets within the call, so the tooltip can be checked on
  // the next line without processing events.
  ventana.Refrescar();
  EXPECT_EQ(Buscar<QLabel>("Image3_0")->toolTip().toStdString(), razon);
  m.a.TooltipModulo.clear();
  ventana.Refrescar();
  EXPECT_EQ(Buscar<QLabel>("Image3_0")->toolTip(), "Modulo no Conectado");
}

// The password is hidden on the screen only: the model receives the plain text. The MSAccess box
// is disabled for the operator but must still show what the model says.
TEST_F(VentanaPrueba, LaClaveSeEscondeYMSAccessNoSeCambia) {
  auto* clave = Buscar<QLineEdit>("txtpassword");
  EXPECT_EQ(clave->echoMode(), QLineEdit::Password);
  // One "*" for each character, whatever the platform's style shows.
  QTest::keyClicks(clave, "kpw 91");
  // The typed text has six characters, the space included, so six asterisks are expected.
  EXPECT_EQ(clave->displayText(), "******");
  EXPECT_EQ(m.c.txtpassword, "kpw 91");
  auto* grabarEn = Buscar<QCheckBox>("chkGrabarEn");
  EXPECT_FALSE(grabarEn->isEnabled());
  // The value is set in the model because a disabled box ignores clicks. This way the test still
  // proves that the box follows its model.
  m.c.chkGrabarEn = true;
  prueba::ProcesarEventos(ventana);
  EXPECT_TRUE(grabarEn->isChecked());
}

// Fires each button and menu entry as Qt would and compares the calls recorded by acciones. The
// indexed buttons share one handler, so their index has to arrive with the call: Command4_2 must
// give "Command4(2)".
TEST_F(VentanaPrueba, CadaBotonYMenuLlamaASuManejador) {
  const std::pair<const char*, const char*> casos[] = {
      {"Command4_0", "Command4(0)"}, {"Command4_1", "Command4(1)"},
      {"Command4_2", "Command4(2)"}, {"Command1", "Command1"},
      {"Command2", "Command2"},      {"cmdActualizar", "Actualizar"},
      {"cmdAutoScan", "AutoScan"},   {"cmdProcede", "Procede"},
      {"mnulectura", "MenuLectura"}, {"mnudatabase", "MenuBaseDatos"},
      {"mnumodulo", "MenuModulo"},   {"mnusalir", "MenuSalir"},
  };
  for (const auto& [nombre, llamada] : casos) {
    // Without this the calls of earlier controls would still be in the list, and the comparison
    // with a single call below would fail.
    acciones.llamadas.clear();
    QObject* control = ventana.findChild<QObject*>(nombre);
    // qobject_cast gives null for a null pointer as well as for another class, so a name that is
    // not found ends in the failure branch instead of crashing.
    if (auto* boton = qobject_cast<QAbstractButton*>(control)) {
      // click() does nothing on a disabled button, so a button that is disabled at this point
      // shows up as a missing call.
      boton->click();
    } else if (auto* entrada = qobject_cast<QAction*>(control)) {
      entrada->trigger();
    } else {
      ADD_FAILURE() << nombre << " is neither a button nor a menu entry";
    }
    // The whole list is compared, not just its last entry, so a control connected twice fails as
    // well.
    EXPECT_EQ(acciones.llamadas, std::vector<std::string>{llamada}) << nombre;
  }
}

// The login call carries the user and password, so the recorded text shows that both had been
// typed through to the model before the handler ran. The Return key in the password box and the
// button are two routes to the same call.
TEST_F(VentanaPrueba, LaClaveYElUsuarioLleganAlModeloAntesDelLogin) {
  QTest::keyClicks(Buscar<QLineEdit>("txtusuario"), "admin");
  auto* clave = Buscar<QLineEdit>("txtpassword");
  QTest::keyClicks(clave, "kpw912");
  // Typing in either box only fills the model; no handler may run before the operator confirms.
  EXPECT_TRUE(acciones.llamadas.empty());
  QTest::keyClick(clave, Qt::Key_Return);
  EXPECT_EQ(acciones.Ultima(), "Login admin/kpw912");
  Buscar<QPushButton>("cmdCommand3")->click();
  // Both routes record the same text, so the last call alone could not tell whether the button did
  // anything. The count of two proves that each route called once.
  EXPECT_EQ(acciones.llamadas.size(), 2u);
  EXPECT_EQ(acciones.Ultima(), "Login admin/kpw912");
}

// Follows each box in both directions: a click sets the model and, for the option boxes, calls the
// handler with the new state; a change made in the model moves the box and calls nothing.
TEST_F(VentanaPrueba, CadaCasillaEscribeSuModeloYLasOpcionesLlamanAlManejador) {
  struct Caso {
    const char* nombre;
    // Returns a reference so that the same accessor serves to read the model after the click and
    // to write it as the logic would.
    std::function<bool&(Modelos&)> modelo;
    const char* llamada;  // "" when the box only sets its model
  };
  const Caso casos[] = {
      {"Check1", [](Modelos& m) -> bool& { return m.c.Check1; }, ""},
      {"Check2", [](Modelos& m) -> bool& { return m.c.Check2; }, ""},
      {"Check3", [](Modelos& m) -> bool& { return m.c.Check3; }, ""},
      {"CheckSAF", [](Modelos& m) -> bool& { return m.d.CheckSAF; }, ""},
      {"chkDevCon", [](Modelos& m) -> bool& { return m.a.chkDevCon; }, ""},
      {"chkBorraAnteriores", [](Modelos& m) -> bool& { return m.c.chkBorraAnteriores; }, ""},
      {"chkLecturaAgrupada", [](Modelos& m) -> bool& { return m.c.chkLecturaAgrupada; }, ""},
      {"chkNoGenera", [](Modelos& m) -> bool& { return m.c.chkNoGenera; },
       "ClickOpcion chkNoGenera=1"},
      {"chkAvisarCada", [](Modelos& m) -> bool& { return m.c.chkAvisarCada; },
       "ClickOpcion chkAvisarCada=1"},
      {"chkSoloEmergencia", [](Modelos& m) -> bool& { return m.c.chkSoloEmergencia; },
       "ClickOpcion chkSoloEmergencia=1"},
      {"chkGenerarC", [](Modelos& m) -> bool& { return m.c.chkGenerarC; },
       "ClickOpcion chkGenerarC=1"},
      {"Check4", [](Modelos& m) -> bool& { return m.c.Check4; }, "ClickOpcion Check4=1"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    acciones.llamadas.clear();
    auto* casilla = Buscar<QCheckBox>(caso.nombre);
    ASSERT_NE(casilla, nullptr);
    // click() toggles, so the box has to start unchecked for the model to end true and for the
    // recorded call to end in "=1".
    ASSERT_FALSE(casilla->isChecked());
    casilla->click();
    EXPECT_TRUE(caso.modelo(m));
    // For a box without a handler the expected text is empty, which Ultima gives when no call was
    // recorded.
    EXPECT_EQ(acciones.Ultima(), caso.llamada);
    // Ultima sees only the last call; this limit catches a handler that runs twice for one click.
    EXPECT_LE(acciones.llamadas.size(), 1u);

    // The logic clears it: the box follows without calling anything.
    acciones.llamadas.clear();
    // Writes the model behind the widget's back. If the box reported this change as a click, the
    // handler would run for something the operator did not do, and the last check of the loop
    // would fail.
    caso.modelo(m) = false;
    prueba::ProcesarEventos(ventana);
    EXPECT_FALSE(casilla->isChecked());
    EXPECT_TRUE(acciones.llamadas.empty());
  }
}

// Types one character into each box and expects the new text in the model at once, with the
// handler's call where there is one. Then it writes the model and expects the box to follow
// without a call.
TEST_F(VentanaPrueba, CadaCajaDeTextoEscribeSuModeloYLoMuestra) {
  struct Caso {
    const char* nombre;
    std::function<std::string&(Modelos&)> modelo;
    const char* llamada;  // the handler's name, "" when the box only sets its model
  };
  const Caso casos[] = {
      {"Textfalso", [](Modelos& m) -> std::string& { return m.c.Textfalso; }, "CambioTextfalso"},
      {"Txtdiferencia", [](Modelos& m) -> std::string& { return m.c.Txtdiferencia; },
       "CambioTxtdiferencia"},
      {"txtDevcon", [](Modelos& m) -> std::string& { return m.a.txtDevcon; }, ""},
      {"Textcom_0", [](Modelos& m) -> std::string& { return m.a.Textcom[0]; }, ""},
      {"Textcom_1", [](Modelos& m) -> std::string& { return m.a.Textcom[1]; }, ""},
      {"Textcomcfg_0", [](Modelos& m) -> std::string& { return m.a.Textcomcfg[0]; }, ""},
      {"Textcomcfg_1", [](Modelos& m) -> std::string& { return m.a.Textcomcfg[1]; }, ""},
      {"Textdbbase", [](Modelos& m) -> std::string& { return m.d.Textdbbase; }, ""},
      {"txtProvider", [](Modelos& m) -> std::string& { return m.d.txtProvider; }, ""},
      {"txtusuario", [](Modelos& m) -> std::string& { return m.c.txtusuario; }, ""},
      {"txtpassword", [](Modelos& m) -> std::string& { return m.c.txtpassword; }, ""},
      {"txtDesde", [](Modelos& m) -> std::string& { return m.c.txtDesde; }, ""},
      {"txthasta", [](Modelos& m) -> std::string& { return m.c.txthasta; }, ""},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    acciones.llamadas.clear();
    auto* caja = Buscar<QLineEdit>(caso.nombre);
    ASSERT_NE(caja, nullptr);
    // This is a copy, not a reference: the typing below changes the model, and the old text is
    // still needed to build the expected one.
    const std::string inicial = caso.modelo(m);
    EXPECT_EQ(caja->text().toStdString(), inicial);
    // Typing at the start makes the expected text simple to build: a box holding "10" becomes
    // "710". It also leaves the cursor at 1, away from the end of any text that was not empty.
    caja->setCursorPosition(0);
    QTest::keyClicks(caja, "7");
    EXPECT_EQ(caso.modelo(m), "7" + inicial);
    const std::string llamada = caso.llamada;
    // The recorded call holds the handler's name, a space and the complete new text, not just the
    // character typed.
    EXPECT_EQ(acciones.Ultima(), llamada.empty() ? "" : llamada + " 7" + inicial);
    // Showing the model again leaves the operator's cursor where it was.
    prueba::ProcesarEventos(ventana);
    // QLineEdit::setText moves the cursor to the end, so a refresh that set an unchanged text
    // again would break this for a box with an initial text. The operator would then be thrown to
    // the end while typing.
    EXPECT_EQ(caja->cursorPosition(), 1);

    acciones.llamadas.clear();
    // A text coming from the logic must not return as an operator's edit, so the list of calls has
    // to stay empty after the refresh.
    caso.modelo(m) = "de la logica";
    prueba::ProcesarEventos(ventana);
    EXPECT_EQ(caja->text(), "de la logica");
    EXPECT_TRUE(acciones.llamadas.empty());
  }
  // A port field shows its whole text on its tooltip, however narrow it is.
  const std::string ruta = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0";
  // The path is set through the model, so the tooltip has to be renewed by the refresh and not
  // only when the operator types.
  m.a.Textcom[0] = ruta;
  prueba::ProcesarEventos(ventana);
  EXPECT_EQ(Buscar<QLineEdit>("Textcom_0")->toolTip().toStdString(), ruta);
}

// These displays are checked in one direction only, from the model to the widget. The window title
// is checked the same way at the end, from Caption.
TEST_F(VentanaPrueba, LasPantallasDeLecturaMuestranSuModelo) {
  struct Caso {
    const char* nombre;
    std::function<std::string&(Modelos&)> modelo;
    const char* texto;
    // Null means that the widget shows the text exactly as the model holds it. TextDebug needs its
    // own value because each "\r\n" of the model is one line break in the widget, read back as
    // "\n".
    const char* mostrado;
  };
  const Caso casos[] = {
      {"TextTiempo", [](Modelos& m) -> std::string& { return m.a.TextTiempo; },
       "1.5 (seg). ---   Velocidad :4 (SensoresxSeg).", nullptr},
      {"TextSizeDB_0", [](Modelos& m) -> std::string& { return m.d.TextSizeDB[0]; },
       "7.8Mb de 2000Mb", nullptr},
      {"TextSizeDB_1", [](Modelos& m) -> std::string& { return m.d.TextSizeDB[1]; },
       "163.4 -> 12Mb de 160Mb", nullptr},
      {"LabelConexion", [](Modelos& m) -> std::string& { return m.d.LabelConexion; }, "Conectado",
       nullptr},
      {"lblVersion", [](Modelos& m) -> std::string& { return m.c.lblVersion; },
       "1.3 rev.47 Corriendo en PLANTA1 (Diciembre 2011)", nullptr},
      {"TextDebug", [](Modelos& m) -> std::string& { return m.a.TextDebug; },
       "01-02-2026 (10:00:00) uno\r\n01-02-2026 (10:00:01) dos\r\n",
       "01-02-2026 (10:00:00) uno\n01-02-2026 (10:00:01) dos\n"},
  };
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    caso.modelo(m) = caso.texto;
    prueba::ProcesarEventos(ventana);
    EXPECT_EQ(TextoDe(Buscar(caso.nombre)),
              QString::fromUtf8(caso.mostrado ? caso.mostrado : caso.texto));
  }
  m.c.Caption = "Zunel VEX (admin)";
  prueba::ProcesarEventos(ventana);
  EXPECT_EQ(ventana.windowTitle(), "Zunel VEX (admin)");
}

// Each bar takes its maximum and value from a different model: Progreso from m.a, ProgressAutoScan
// from m.c.
TEST_F(VentanaPrueba, LasBarrasDeProgresoMuestranSuModelo) {
  struct Caso {
    const char* nombre;
    int maximo, valor;
    // What the bar must report, which differs from the model when the maximum is not positive:
    // both 0 and -3 have to appear as a maximum of 1 with value 0. Qt draws a bar with minimum and
    // maximum 0 as busy.
    int maximoMostrado, valorMostrado;
  };
  const Caso casos[] = {
      {"Progreso", 191, 37, 191, 37},
      {"ProgressAutoScan", 512, 300, 512, 300},
      // Manual creation with hasta not above desde: an empty bar, not a busy one.
      {"ProgressAutoScan", 0, 0, 1, 0},
      {"ProgressAutoScan", -3, 0, 1, 0},
  };
  for (const Caso& caso : casos) {
    // The maximum is part of the trace because ProgressAutoScan appears in several cases.
    SCOPED_TRACE(std::string(caso.nombre) + " " + std::to_string(caso.maximo));
    // The name is wrapped in a std::string because comparing two const char* would compare
    // addresses, not text.
    if (std::string(caso.nombre) == "Progreso") {
      m.a.ProgresoMaximo = caso.maximo;
      m.a.ProgresoValor = caso.valor;
    } else {
      m.c.ProgressAutoScanMaximo = caso.maximo;
      m.c.ProgressAutoScanValor = caso.valor;
    }
    prueba::ProcesarEventos(ventana);
    auto* barra = Buscar<QProgressBar>(caso.nombre);
    EXPECT_EQ(barra->maximum(), caso.maximoMostrado);
    // The empty cases run after the one with 300, so they also prove that the bar comes down from
    // an earlier value.
    EXPECT_EQ(barra->value(), caso.valorMostrado);
  }
}

// In each pair "_1" is the connected picture and "_0" the other, and exactly one may be shown.
// Running true and then false makes each pair change over in the second round.
TEST_F(VentanaPrueba, SeVeUnaImagenDeCadaParSegunElModelo) {
  for (bool conectada : {true, false}) {
    SCOPED_TRACE(conectada);
    // Index 0 is the picture for not connected: with conectada true the array is {false, true},
    // which shows Image2_1 and hides Image2_0.
    m.d.Image2Visible = {!conectada, conectada};
    m.a.Image3Visible = {!conectada, conectada};
    m.w.MostrarWeb(conectada);
    prueba::ProcesarEventos(ventana);
    for (const char* par : {"Image2", "Image3", "Image4"}) {
      // isHidden() tells the widget's own state even if the window is not on show, while
      // isVisible() would also require each parent to be visible.
      EXPECT_EQ(Buscar<QWidget>((std::string(par) + "_1").c_str())->isHidden(), !conectada) << par;
      EXPECT_EQ(Buscar<QWidget>((std::string(par) + "_0").c_str())->isHidden(), conectada) << par;
    }
  }
}

// Shows each frame alone, with and without the login over it. The login covers the panel and does
// not hide it: with base and login both true, Framedb still counts as visible, but its boxes are
// disabled.
TEST_F(VentanaPrueba, LosMarcosSiguenAlModeloYElLoginTapaElPanel) {
  struct Caso {
    bool lectura, base, modulo, login;
  };
  const Caso casos[] = {
      {true, false, false, false}, {false, true, false, true},  {false, false, true, true},
      {false, true, false, false}, {false, false, true, false},
  };
  // isVisible() is true only for widgets whose window has been shown, so the window must be opened
  // before the cases run.
  ventana.Abrir();
  for (const Caso& caso : casos) {
    SCOPED_TRACE(::testing::Message() << caso.lectura << caso.base << caso.modulo << caso.login);
    m.c.Frame6Visible = caso.lectura;
    m.c.FramedbVisible = caso.base;
    m.c.Frame5Visible = caso.modulo;
    m.c.FrameLoginVisible = caso.login;
    prueba::ProcesarEventos(ventana);
    EXPECT_EQ(Buscar<QWidget>("Frame6")->isVisible(), caso.lectura);
    EXPECT_EQ(Buscar<QWidget>("Framedb")->isVisible(), caso.base);
    EXPECT_EQ(Buscar<QWidget>("Frame5")->isVisible(), caso.modulo);
    EXPECT_EQ(Buscar<QWidget>("FrameLogin")->isVisible(), caso.login);
    // Under the login frame nothing takes the keyboard.
    EXPECT_EQ(Buscar<QWidget>("Textdbserver")->isEnabled(), !caso.login);
    // isEnabled() is also false when a parent is disabled, so these checks hold whether the panel
    // is disabled as a whole or control by control.
    EXPECT_EQ(Buscar<QWidget>("Grilla")->isEnabled(), !caso.login);
    // The login's own box must stay enabled in all cases, or the operator could not type a user to
    // get past the login.
    EXPECT_TRUE(Buscar<QWidget>("txtusuario")->isEnabled());
  }
}

}  // namespace
}  // namespace zunel::prueba
