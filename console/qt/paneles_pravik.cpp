// The widgets and layout of Form1: the four frames, the menus and the status strip.
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QProxyStyle>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>
#include <functional>
#include <memory>

#include "console/mascara_clave.h"
#include "console/qt/tabla_grilla.h"
#include "console/qt/ventana_pravik.h"

namespace zunel {
namespace {

// A null name leaves the group without an object name, as the inner groups of the panels do.
QGroupBox* Marco(const char* nombre, const char* titulo) {
  auto* marco = new QGroupBox(QString::fromUtf8(titulo));
  if (nombre) marco->setObjectName(nombre);
  return marco;
}

QLabel* Rotulo(const char* texto) {
  return new QLabel(QString::fromUtf8(texto));
}

QProgressBar* Barra(const char* nombre) {
  auto* barra = new QProgressBar;
  barra->setObjectName(nombre);
  // Shows the value and the maximum instead of a percentage, as in "3 de 32".
  barra->setFormat("%v de %m");
  return barra;
}

// Returns the same box, so the call can be wrapped round its creation inside an addWidget.
QLineEdit* Ancho(QLineEdit* caja, int ancho) {
  caja->setFixedWidth(ancho);
  return caja;
}

// txtpassword shows "*" for each character, whatever the platform's style would show.
class EstiloClave final : public QProxyStyle {
 public:
  // Changes this one hint and passes the others on to the base style.
  int styleHint(StyleHint hint, const QStyleOption* opcion, const QWidget* widget,
                QStyleHintReturn* retorno) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, opcion, widget, retorno);
  }
};

// The logon box: it tells when the operator is done with it (Enter, the focus gone to the save
// button or elsewhere) and when it goes out of sight (another panel, the tray).
class CajaLogon final : public QLineEdit {
 public:
  // Qt emits editingFinished both on Enter and when the box loses the focus, so one connection
  // covers both.
  CajaLogon() { connect(this, &QLineEdit::editingFinished, this, &CajaLogon::Terminar); }
  // Weak: a closing window takes its focus away after its bindings are gone.
  std::weak_ptr<const std::function<void()>> alTerminar;

 protected:
  // Hiding the panel need not come with an editingFinished, so the callback is run from here as
  // well. It can therefore run more than once for a single edit and must tolerate that.
  void hideEvent(QHideEvent* evento) override {
    QLineEdit::hideEvent(evento);
    Terminar();
  }

 private:
  void Terminar() {
    // Does nothing once the owner of the callback is gone. The lock also keeps the callback alive
    // while it runs.
    if (auto alTerminarVivo = alTerminar.lock()) (*alTerminarVivo)();
  }
};

}  // namespace

// Stacks the options grid, the two file sizes, the progress group and the message list, top to
// bottom. The message list alone has a stretch factor, so it takes the spare height.
QWidget* VentanaPravik::CrearFrame6() {
  QGroupBox* frame = Marco("Frame6", "Lectura");
  auto* columna = new QVBoxLayout(frame);

  // Column 0 holds the left options, column 1 the right ones and column 2 their text boxes. Right
  // options without a text box span columns 1 and 2, so a long caption does not push the text
  // boxes away.
  auto* opciones = new QGridLayout;
  opciones->setHorizontalSpacing(24);
  const char* izquierda[][2] = {{"Check1", "Iniciar Lectura al comenzar el programa."},
                                {"Check2", "Iniciar minimizado al comenzar el programa"}};
  // Matched by position with the names and captions above, so the two arrays must keep the same
  // order.
  bool* modelosIzquierda[] = {&c_.Check1, &c_.Check2};
  for (int i = 0; i < 2; ++i)
    opciones->addWidget(Casilla(izquierda[i][0], izquierda[i][1], *modelosIzquierda[i]), i, 0);
  opciones->addWidget(Casilla("CheckSAF", "Generar archivo .dat", d_.CheckSAF), 2, 0);
  QCheckBox* grabarEn =
      Casilla("chkGrabarEn", "Grabar en MSAccess (Req.Reiniciar)", c_.chkGrabarEn);
  // Its state comes from the settings alone.
  grabarEn->setEnabled(false);
  opciones->addWidget(grabarEn, 3, 0);
  opciones->addWidget(Casilla("chkNoGenera", "No genera CRC", c_.chkNoGenera, Opcion::chkNoGenera),
                      4, 0);
  opciones->addWidget(
      Casilla("chkLecturaAgrupada", "Lectura agrupada (valor y estado)", c_.chkLecturaAgrupada), 5,
      0);
  // espera_modulo_caido: 0 polls a dead module every cycle.
  auto* espera = new QHBoxLayout;
  espera->setSpacing(6);
  espera->addWidget(Rotulo("Esperar"));
  espera->addWidget(Ancho(CajaTexto("txtEsperaModulo", c_.txtEsperaModulo), 50));
  espera->addWidget(Rotulo("ciclos antes de reintentar un modulo caido"));
  espera->addStretch(1);
  opciones->addLayout(espera, 6, 0, 1, 3);

  opciones->addWidget(
      Casilla("chkAvisarCada", "Avisar cada desconexion", c_.chkAvisarCada, Opcion::chkAvisarCada),
      0, 1, 1, 2);
  opciones->addWidget(Casilla("chkSoloEmergencia", "Solo Emergencia", c_.chkSoloEmergencia,
                              Opcion::chkSoloEmergencia),
                      1, 1, 1, 2);
  opciones->addWidget(
      Casilla("chkGenerarC", "Generar c:\\zunel.log", c_.chkGenerarC, Opcion::chkGenerarC), 2, 1, 1,
      2);
  // The text boxes stand in a column of their own beside the boxes that govern them.
  opciones->addWidget(Casilla("chkDevCon", "DevCon (!)", a_.chkDevCon), 3, 1);
  opciones->addWidget(Ancho(CajaTexto("txtDevcon", a_.txtDevcon), 150), 3, 2, Qt::AlignLeft);
  opciones->addWidget(Casilla("Check3", "Diferencia", c_.Check3), 4, 1);
  opciones->addWidget(
      Ancho(CajaTexto("Txtdiferencia", c_.Txtdiferencia, &AccionesPravik::CambioTxtdiferencia), 60),
      4, 2, Qt::AlignLeft);
  opciones->addWidget(Casilla("Check4", "Valor Falso", c_.Check4, Opcion::Check4), 5, 1);
  opciones->addWidget(
      Ancho(CajaTexto("Textfalso", c_.Textfalso, &AccionesPravik::CambioTextfalso), 60), 5, 2,
      Qt::AlignLeft);
  // Column 3 stays empty and takes the spare width, which keeps the options packed to the left.
  opciones->setColumnStretch(3, 1);
  columna->addLayout(opciones);

  auto* tamanos = new QHBoxLayout;
  tamanos->addWidget(Rotulo("Archivo de datos"));
  tamanos->addWidget(CajaLectura("TextSizeDB_0", d_.TextSizeDB[0]));
  tamanos->addSpacing(16);
  tamanos->addWidget(Rotulo("Archivo de log"));
  tamanos->addWidget(CajaLectura("TextSizeDB_1", d_.TextSizeDB[1]));
  tamanos->addStretch(1);
  columna->addLayout(tamanos);

  QGroupBox* progreso = Marco(nullptr, "Progreso");
  auto* filas = new QVBoxLayout(progreso);
  auto* botones = new QHBoxLayout;
  const char* nombres[] = {"Command4_0", "Command4_1", "Command4_2"};
  const char* textos[] = {"Iniciar Lectura", "Detener Lectura", "Probar DevCon"};
  // The position in both arrays is also the number handed to Command4, so reordering the buttons
  // changes what each one does. The index is captured by value because the click comes long after
  // the loop has ended.
  for (int i = 0; i < 3; ++i)
    botones->addWidget(Boton(nombres[i], textos[i], [i](AccionesPravik& a) { a.Command4(i); }));
  Progreso_ = Barra("Progreso");
  botones->addWidget(Progreso_, 1);
  filas->addLayout(botones);
  filas->addWidget(CajaLectura("TextTiempo", a_.TextTiempo));
  columna->addWidget(progreso);

  QGroupBox* errores = Marco(nullptr, "Error/Advertencias");
  auto* lista = new QVBoxLayout(errores);
  auto* TextDebug = new QPlainTextEdit;
  TextDebug->setObjectName("TextDebug");
  TextDebug->setReadOnly(true);
  TextDebug->setLineWrapMode(QPlainTextEdit::NoWrap);
  Enlazar(a_.TextDebug, [TextDebug](const std::string& t) {
    QString texto = QString::fromStdString(t);
    // Works on a local copy; the bound text keeps its CR LF pairs.
    texto.replace("\r\n", "\n");
    TextDebug->setPlainText(texto);
    // The newest entry is the last one.
    TextDebug->verticalScrollBar()->setValue(TextDebug->verticalScrollBar()->maximum());
  });
  lista->addWidget(TextDebug);
  columna->addWidget(errores, 1);

  Visible(frame, c_.Frame6Visible);
  return frame;
}

// The server box shows a masked form of d_.Textdbserver, while the full text stays in the model.
// Three pieces keep them in step: the binding writes the masked text, textEdited merges what is
// typed back into the full text, and enmascarar masks the box again when the operator leaves it.
QWidget* VentanaPravik::CrearFramedb() {
  QGroupBox* frame = Marco("Framedb", "Base de Datos");
  auto* fuera = new QHBoxLayout(frame);
  // A logon reads best as a short column, not stretched over the whole panel.
  auto* bloque = new QWidget;
  bloque->setFixedWidth(480);
  auto* columna = new QVBoxLayout(bloque);
  columna->setContentsMargins(0, 0, 0, 0);
  fuera->addWidget(bloque, 0, Qt::AlignTop);
  fuera->addStretch(1);

  QGroupBox* logon = Marco(nullptr, "Usuario ; Clave ; Servidor (PC)");
  auto* fila = new QVBoxLayout(logon);
  auto* Textdbserver = new CajaLogon;
  Textdbserver->setObjectName("Textdbserver");
  // The binding owns the box's callback, so the callback lives exactly as long as the binding.
  auto enmascarar = std::make_shared<std::function<void()>>();
  Textdbserver->alTerminar = enmascarar;
  // The reference is kept by two lambdas that run much later, so the binding must stay at the same
  // address for as long as they can be called.
  EnlaceTexto& enlace =
      Enlazar(d_.Textdbserver, [this, Textdbserver, enmascarar](const std::string& t) {
        // Remembers the full text behind the mask now on screen; a later edit needs it to restore
        // what the mask hides.
        servidorMostrado_ = t;
        Textdbserver->setText(QString::fromStdString(EnmascararServidor(t)));
      });
  // textEdited fires for the operator's typing but not for setText, so showing the mask does not
  // come back here as an edit. servidorMostrado_ is left alone while typing, so successive
  // keystrokes are resolved against the same full text.
  connect(Textdbserver, &QLineEdit::textEdited, this, [this, &enlace](const QString& t) {
    // A mask left in place keeps the password that was shown behind it.
    d_.Textdbserver = AplicarEdicionServidor(t.toStdString(), servidorMostrado_);
    // Records the new value as shown without calling mostrar, so the box keeps what was typed
    // instead of being masked in the middle of a word.
    enlace.mostrado = d_.Textdbserver;
    Refrescar();
  });
  // A password typed in clear is masked again once the operator leaves the box: before the
  // save runs, and when the panel changes.
  *enmascarar = [this, &enlace] {
    // Runs the binding's function again even if the value has not changed: the box may hold clear
    // text while the model already has the same server string. This also brings servidorMostrado_
    // up to date for the next edit.
    enlace.mostrar(d_.Textdbserver);
    enlace.mostrado = d_.Textdbserver;
  };
  fila->addWidget(Textdbserver);
  columna->addWidget(logon);

  auto* datos = new QFormLayout;
  datos->addRow("Base de datos", CajaTexto("Textdbbase", d_.Textdbbase));
  datos->addRow("Proveedor", CajaTexto("txtProvider", d_.txtProvider));
  columna->addLayout(datos);

  QGroupBox* estado = Marco(nullptr, "Estado");
  auto* linea = new QHBoxLayout(estado);
  QLabel* conexion = Etiqueta("LabelConexion", d_.LabelConexion);
  QFont negrita = conexion->font();
  negrita.setBold(true);
  conexion->setFont(negrita);
  linea->addWidget(conexion);
  columna->addWidget(estado);

  Framedb_ = frame;
  Visible(frame, c_.FramedbVisible);
  return frame;
}

// The grid and its button fill the left column; the port settings, manual creation and scan groups
// stack on the right. The right column has the stretch factor, and a stretch at its end keeps the
// groups at the top.
QWidget* VentanaPravik::CrearFrame5() {
  QGroupBox* frame = Marco("Frame5", "Modulo");
  auto* fila = new QHBoxLayout(frame);

  auto* izquierda = new QVBoxLayout;
  Grilla_ = new TablaGrilla(c_.grilla);
  izquierda->addWidget(Grilla_, 1);
  auto* actualizar = new QHBoxLayout;
  actualizar->addWidget(
      Boton("cmdActualizar", "Actualizar", [](AccionesPravik& a) { a.Actualizar(); }));
  actualizar->addStretch(1);
  izquierda->addLayout(actualizar);
  fila->addLayout(izquierda);

  auto* derecha = new QVBoxLayout;
  QGroupBox* puerto = Marco(nullptr, "Puerto");
  auto* lineas = new QGridLayout(puerto);
  lineas->addWidget(Rotulo("Puerto"), 0, 1);
  lineas->addWidget(Rotulo("Configuracion"), 0, 2);
  const char* rotulos[] = {"Linea 1", "Linea 2"};
  const char* com[] = {"Textcom_0", "Textcom_1"};
  const char* cfg[] = {"Textcomcfg_0", "Textcomcfg_1"};
  // Row 0 holds the headings, so line i goes in row i + 1. The same index picks the port and its
  // configuration, which keeps each pair on one row.
  for (int i = 0; i < 2; ++i) {
    lineas->addWidget(Rotulo(rotulos[i]), i + 1, 0);
    QLineEdit* numero = CajaTexto(com[i], a_.Textcom[i]);
    numero->setMaximumWidth(120);
    // A /dev/serial/by-id/... path or a gateway's address is longer than the field, which
    // scrolls: the whole text is on its tooltip.
    connect(numero, &QLineEdit::textChanged, numero,
            [numero](const QString& texto) { numero->setToolTip(texto); });
    lineas->addWidget(numero, i + 1, 1);
    lineas->addWidget(CajaTexto(cfg[i], a_.Textcomcfg[i]), i + 1, 2);
  }
  derecha->addWidget(puerto);

  QGroupBox* manual = Marco(nullptr, "Creacion Manual");
  auto* rango = new QGridLayout(manual);
  rango->addWidget(Rotulo("Desde"), 0, 0);
  rango->addWidget(Ancho(CajaTexto("txtDesde", c_.txtDesde), 70), 0, 1);
  rango->addWidget(Rotulo("Hasta"), 0, 2);
  rango->addWidget(Ancho(CajaTexto("txthasta", c_.txthasta), 70), 0, 3);
  // Column 4 takes the spare width, so the narrow number boxes stay together on the left and the
  // button below can sit at the right edge.
  rango->setColumnStretch(4, 1);
  rango->addWidget(Casilla("chkBorraAnteriores", "Borra Anteriores", c_.chkBorraAnteriores), 1, 0,
                   1, 4);
  rango->addWidget(Boton("cmdProcede", "Procede", [](AccionesPravik& a) { a.Procede(); }), 1, 4,
                   Qt::AlignRight);
  derecha->addWidget(manual);

  QGroupBox* autoScan = Marco(nullptr, "AutoScan");
  auto* barrido = new QHBoxLayout(autoScan);
  barrido->addWidget(Boton("cmdAutoScan", "AutoScan", [](AccionesPravik& a) { a.AutoScan(); }));
  ProgressAutoScan_ = Barra("ProgressAutoScan");
  barrido->addWidget(ProgressAutoScan_, 1);
  derecha->addWidget(autoScan);
  derecha->addStretch(1);
  fila->addLayout(derecha, 1);

  Frame5_ = frame;
  Visible(frame, c_.Frame5Visible);
  return frame;
}

// Fills its whole area with its own background and places a small form in the middle cell of a
// three by three grid. The outer rows and columns exist only to take up the spare space.
QWidget* VentanaPravik::CrearFrameLogin() {
  auto* frame = new QFrame;
  frame->setObjectName("FrameLogin");
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setAutoFillBackground(true);
  auto* centro = new QGridLayout(frame);

  auto* caja = new QFrame;
  caja->setFrameShape(QFrame::StyledPanel);
  auto* campos = new QFormLayout(caja);
  campos->addRow(Rotulo("Ingrese usuario y clave para configurar."));
  campos->addRow("Usuario", CajaTexto("txtusuario", c_.txtusuario));
  QLineEdit* clave = CajaTexto("txtpassword", c_.txtpassword);
  // Made without a base style, so the hints it does not change come from the application's default
  // style.
  auto* estilo = new EstiloClave;
  estilo->setParent(clave);  // setStyle does not take it
  clave->setStyle(estilo);
  clave->setEchoMode(QLineEdit::Password);
  // Enter in the password box runs the same Login as the button below.
  connect(clave, &QLineEdit::returnPressed, this,
          [this] { Ejecutar([](AccionesPravik& a) { a.Login(); }); });
  campos->addRow("Clave", clave);
  auto* iniciar = new QHBoxLayout;
  iniciar->addStretch(1);
  iniciar->addWidget(Boton("cmdCommand3", "Iniciar", [](AccionesPravik& a) { a.Login(); }));
  campos->addRow(iniciar);

  centro->setRowStretch(0, 1);
  centro->setColumnStretch(0, 1);
  centro->addWidget(caja, 1, 1);
  // With twice the stretch of row 0, this puts the form above the middle: of 300 spare pixels, 100
  // go above it and 200 below.
  centro->setRowStretch(2, 2);
  centro->setColumnStretch(2, 1);

  Visible(frame, c_.FrameLoginVisible);
  return frame;
}

// Most entries go through Entrada, which names the action and passes its work to Ejecutar.
// Diagnostico is connected by hand because it acts on a window held here and not on
// AccionesPravik.
void VentanaPravik::CrearMenus() {
  auto Entrada = [this](QMenu* menu, const char* nombre, const char* texto, Accion accion) {
    QAction* entrada = menu->addAction(QString::fromUtf8(texto));
    entrada->setObjectName(nombre);
    // The work is moved into the connection, which then owns it; the parameter itself is gone when
    // Entrada returns.
    connect(entrada, &QAction::triggered, this,
            [this, accion = std::move(accion)] { Ejecutar(accion); });
  };
  mnuprograma_ = menuBar()->addMenu("Programa");
  mnuprograma_->setObjectName("mnuprograma");
  Entrada(mnuprograma_, "mnulectura", "Iniciar Lectura",
          [](AccionesPravik& a) { a.MenuLectura(); });
  Entrada(mnuprograma_, "mnutendencia", "Tendencia", [](AccionesPravik& a) { a.MenuTendencia(); });
  QAction* diagnostico = mnuprograma_->addAction("Diagnostico");
  diagnostico->setObjectName("mnudiagnostico");
  // The window may not exist, and then the entry does nothing. Showing a window that is already
  // open does not bring it forward, so it is also raised and activated.
  connect(diagnostico, &QAction::triggered, this, [this] {
    if (!diagnostico_) return;
    diagnostico_->show();
    diagnostico_->raise();
    diagnostico_->activateWindow();
  });
  Entrada(mnuprograma_, "mnusalir", "Salir", [](AccionesPravik& a) { a.MenuSalir(); });

  QMenu* configurar = menuBar()->addMenu("Configurar");
  configurar->setObjectName("mnuconfigurar");
  Entrada(configurar, "mnudatabase", "Base de Datos", [](AccionesPravik& a) { a.MenuBaseDatos(); });
  Entrada(configurar, "mnumodulo", "Modulo", [](AccionesPravik& a) { a.MenuModulo(); });

  // Added straight to the menu bar, so it acts on a click instead of opening a menu.
  QAction* acerca = menuBar()->addAction("Acerca de");
  acerca->setObjectName("mnuacerca");
  connect(acerca, &QAction::triggered, this,
          [this] { Ejecutar([](AccionesPravik& a) { a.MenuAcerca(); }); });
}

void VentanaPravik::CrearBarraEstado() {
  // Position 0 means not connected and 1 connected, in the names, tooltips, icons and model alike,
  // so their order must agree. The model is held by reference: the labels must follow the real
  // flags, and its address tells the pairs apart further down.
  struct ParImagen {
    const char* nombres[2];
    const char* rotulo;
    const char* const* tooltips;
    std::array<bool, 2>& modelo;
  };
  static constexpr const char* kBase[] = {"Base de Datos no Conectada", "Base de Datos Conectada"};
  static constexpr const char* kModulo[] = {"Modulo no Conectado", "Modulo Conectada"};
  const ParImagen pares[] = {
      {{"Image2_0", "Image2_1"}, "Base de Datos", kBase, d_.Image2Visible},
      {{"Image3_0", "Image3_1"}, "Modulo", kModulo, a_.Image3Visible},
      {{"Image4_0", "Image4_1"}, "Web", ControlesWeb::kImage4Tooltip.data(), w_.Image4Visible},
  };
  static constexpr const char* kIconos[] = {":/pravik/bad.ico", ":/pravik/ok.ico"};
  for (const ParImagen& par : pares) {
    auto* estado = new QWidget;
    auto* fila = new QHBoxLayout(estado);
    fila->setContentsMargins(6, 0, 10, 0);
    // Both pictures of a pair share one place, so the strip does not shift when they swap.
    auto* lugar = new QWidget;
    lugar->setFixedSize(16, 16);
    for (int i = 0; i < 2; ++i) {
      QLabel* imagen = Imagen(lugar, par.nombres[i], par.tooltips[i], kIconos[i], par.modelo[i]);
      // The closed lines' reasons, when there are any, on the "not connected" picture.
      if (&par.modelo == &a_.Image3Visible && i == 0) {
        // Keeps its own copy of the fixed tooltip, so that the picture can return to it once
        // TooltipModulo is empty again.
        Enlazar(a_.TooltipModulo, [imagen, propio = QString::fromUtf8(par.tooltips[i])](
                                      const std::string& t) {
          imagen->setToolTip(t.empty() ? propio : QString::fromStdString(t));
        });
      }
    }
    fila->addWidget(lugar);
    fila->addWidget(Rotulo(par.rotulo));
    statusBar()->addWidget(estado);
  }
  // Permanent widgets sit at the right end and stay visible while a temporary status message
  // covers the others.
  statusBar()->addPermanentWidget(Etiqueta("lblVersion", c_.lblVersion));
}

}  // namespace zunel
