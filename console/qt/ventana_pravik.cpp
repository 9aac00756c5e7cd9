/*
 * Ties the widgets of the main window to the control models by address, so the models must outlive
 * the window. The builder methods record bindings for texts, check boxes and visibility; Refrescar
 * walks these and touches only what differs, then brings the timer, the tray icon and the window
 * state into line. Handlers run through Ejecutar, which catches their exceptions and ends in
 * Refrescar. Once terminando_ is set, the window starts no more handlers for closing, minimising
 * or quitting and opens no more boxes. Message boxes and the about box open without blocking their
 * caller.
 */
#include "console/qt/ventana_pravik.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QCursor>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindowStateChangeEvent>
#include <algorithm>
#include <exception>

#include "console/mascara_clave.h"
#include "console/qt/bandeja_x.h"
#include "console/qt/frm_about.h"
#include "console/qt/tabla_grilla.h"

namespace zunel {
namespace {

QString Q(const std::string& texto) {
  return QString::fromStdString(texto);
}

void MostrarProgreso(QProgressBar* barra, int maximo, int valor) {
  // A maximum of 0 would turn the bar into a busy indicator; an empty bar says more.
  maximo = std::max(maximo, 1);
  // The range must be set before the value, because a progress bar ignores a value outside its
  // range. The clamp serves the same end: 120 of 100 shows as 100, and 0 of 0 becomes 0 of 1, an
  // empty bar.
  if (barra->maximum() != maximo) barra->setRange(0, maximo);
  barra->setValue(std::clamp(valor, 0, maximo));
}

}  // namespace

VentanaPravik::VentanaPravik(ControlesConsola& consola, ControlesAdquisicion& adquisicion,
                             ControlesDatos& datos, ControlesWeb& web)
    : c_(consola), a_(adquisicion), d_(datos), w_(web) {
  setObjectName("Form1");
  setWindowIcon(QIcon(":/pravik/pravik.png"));
  iconoBandeja_ = windowIcon();

  Timer1_ = new QTimer(this);
  Timer1_->setObjectName("Timer1");
  // Only the interval is set here; Refrescar starts and stops the timer as Timer1Habilitado asks.
  // A tick that fails is logged without a box.
  Timer1_->setInterval(1000);
  connect(Timer1_, &QTimer::timeout, this,
          [this] { Ejecutar([](AccionesPravik& a) { a.TickTimer1(); }, false); });

  auto* central = new QWidget(this);
  auto* columna = new QVBoxLayout(central);
  // The four frames share one place; FrameLogin, made last, lies over the guarded panels.
  auto* area = new QWidget(central);
  auto* lugar = new QGridLayout(area);
  lugar->setContentsMargins(0, 0, 0, 0);
  lugar->addWidget(CrearFrame6(), 0, 0);
  lugar->addWidget(CrearFramedb(), 0, 0);
  lugar->addWidget(CrearFrame5(), 0, 0);
  lugar->addWidget(CrearFrameLogin(), 0, 0);
  columna->addWidget(area, 1);

  auto* botones = new QHBoxLayout;
  botones->addStretch(1);
  botones->addWidget(Boton("Command1", "Guardar Cambios", [](AccionesPravik& a) { a.Command1(); }));
  botones->addWidget(
      Boton("Command2", "Salir (No guarda cambios)", [](AccionesPravik& a) { a.Command2(); }));
  columna->addLayout(botones);
  setCentralWidget(central);

  CrearMenus();
  CrearBarraEstado();

  // Made whether or not a tray is there now: one may appear later. Shown only into a tray.
  bandeja_ = new QSystemTrayIcon(iconoBandeja_, this);
  bandeja_->setToolTip("pravik");
  connect(bandeja_, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason razon) {
            // Other kinds of activation, such as a double or middle click, are ignored.
            if (razon == QSystemTrayIcon::Trigger) PulsarBandeja(1);
            if (razon == QSystemTrayIcon::Context) PulsarBandeja(2);
          });
  resize(820, 640);
  // Must come last, as it uses the panels, the grid, the progress bars and the tray icon without
  // testing for null.
  Refrescar();
}

VentanaPravik::~VentanaPravik() = default;

void VentanaPravik::FijarDiagnostico(QWidget* ventana) {
  // A window of its own, but a child: closing it never counts as closing the last window.
  ventana->setParent(this, Qt::Window);
  diagnostico_ = ventana;
}

void VentanaPravik::Salir() {
  if (!terminando_) Ejecutar([](AccionesPravik& a) { a.MenuSalir(); }, false);
}

// Without acciones_ the handler is skipped but the models are still shown. After a failure they
// are shown too, so that whatever the handler had already changed becomes visible.
void VentanaPravik::Ejecutar(const Accion& accion, bool avisarFalla) {
  if (acciones_) {
    std::string falla;
    // Exceptions must stop here, since Qt does not support letting them pass through its event
    // loop.
    try {
      accion(*acciones_);
    } catch (const std::exception& e) {
      falla = e.what();
    } catch (...) {
      falla = "error desconocido";
    }
    if (!falla.empty()) {
      qCritical("pravik: %s", falla.c_str());
      if (avisarFalla) MostrarMensaje("pravik", falla);
    }
  }
  Refrescar();
}

VentanaPravik::EnlaceTexto& VentanaPravik::Enlazar(
    const std::string& modelo, std::function<void(const std::string&)> mostrar) {
  // An empty `mostrado` makes the first Refrescar write the text even when it is empty.
  return textos_.emplace_back(EnlaceTexto{&modelo, std::move(mostrar), std::nullopt});
}

QLineEdit* VentanaPravik::CajaTexto(const char* nombre, std::string& modelo,
                                    void (AccionesPravik::*alCambiar)()) {
  auto* caja = new QLineEdit;
  caja->setObjectName(nombre);
  EnlaceTexto& enlace = Enlazar(modelo, [caja](const std::string& t) { caja->setText(Q(t)); });
  // textEdited comes from the operator only, never from setText.
  connect(caja, &QLineEdit::textEdited, this,
          [this, &modelo, &enlace, alCambiar](const QString& t) {
            modelo = t.toStdString();
            // Marks the typed text as already shown, so Refrescar leaves the box and its cursor
            // alone. If the handler then changes the model, say from "7" to "07", the two differ
            // and the box is rewritten.
            enlace.mostrado = modelo;
            if (alCambiar) {
              Ejecutar([alCambiar](AccionesPravik& a) { (a.*alCambiar)(); });
            } else {
              Refrescar();
            }
          });
  return caja;
}

QLineEdit* VentanaPravik::CajaLectura(const char* nombre, const std::string& modelo) {
  auto* caja = new QLineEdit;
  caja->setObjectName(nombre);
  caja->setReadOnly(true);
  Enlazar(modelo, [caja](const std::string& t) {
    caja->setText(Q(t));
    // setText leaves the cursor at the end, which would scroll a long text past its beginning.
    caja->setCursorPosition(0);
  });
  return caja;
}

QLabel* VentanaPravik::Etiqueta(const char* nombre, const std::string& modelo) {
  auto* etiqueta = new QLabel;
  etiqueta->setObjectName(nombre);
  Enlazar(modelo, [etiqueta](const std::string& t) { etiqueta->setText(Q(t)); });
  return etiqueta;
}

QCheckBox* VentanaPravik::Casilla(const char* nombre, const char* texto, bool& modelo,
                                  std::optional<Opcion> opcion) {
  auto* casilla = new QCheckBox(QString::fromUtf8(texto));
  casilla->setObjectName(nombre);
  casillas_.push_back({casilla, &modelo});
  // clicked comes from the operator only, never from setChecked.
  connect(casilla, &QCheckBox::clicked, this, [this, &modelo, opcion](bool marcada) {
    // The model must hold the new state before ClickOpcion runs; otherwise the handler would see
    // the old one, and the Refrescar that follows would undo the click.
    modelo = marcada;
    if (opcion) {
      Ejecutar([o = *opcion](AccionesPravik& a) { a.ClickOpcion(o); });
    } else {
      Refrescar();
    }
  });
  return casilla;
}

QPushButton* VentanaPravik::Boton(const char* nombre, const char* texto, Accion accion) {
  auto* boton = new QPushButton(QString::fromUtf8(texto));
  boton->setObjectName(nombre);
  connect(boton, &QPushButton::clicked, this,
          [this, accion = std::move(accion)] { Ejecutar(accion); });
  return boton;
}

QLabel* VentanaPravik::Imagen(QWidget* lugar, const char* nombre, const char* tooltip,
                              const char* icono, const bool& modelo) {
  auto* imagen = new QLabel(lugar);
  imagen->setObjectName(nombre);
  imagen->setToolTip(QString::fromUtf8(tooltip));
  imagen->setPixmap(QIcon(icono).pixmap(16, 16));
  Visible(imagen, modelo);
  return imagen;
}

void VentanaPravik::Visible(QWidget* widget, const bool& modelo) {
  visibles_.push_back({widget, &modelo, std::nullopt});
}

void VentanaPravik::Refrescar() {
  for (EnlaceTexto& t : textos_) {
    if (t.mostrado && *t.mostrado == *t.modelo) continue;
    t.mostrar(*t.modelo);
    t.mostrado = *t.modelo;
  }
  for (const EnlaceCasilla& k : casillas_) {
    // The box itself is compared rather than a remembered value, because a click changes it before
    // the model.
    if (k.casilla->isChecked() != *k.modelo) k.casilla->setChecked(*k.modelo);
  }
  for (EnlaceVisible& v : visibles_) {
    // An empty optional equals neither true nor false, so the first pass sets the visibility in
    // either case.
    if (v.mostrado == *v.modelo) continue;
    v.widget->setVisible(*v.modelo);
    v.mostrado = *v.modelo;
  }
  // Nothing behind the login frame may take the keyboard.
  Framedb_->setEnabled(!c_.FrameLoginVisible);
  Frame5_->setEnabled(!c_.FrameLoginVisible);
  Grilla_->Refrescar();
  MostrarProgreso(Progreso_, a_.ProgresoMaximo, a_.ProgresoValor);
  MostrarProgreso(ProgressAutoScan_, c_.ProgressAutoScanMaximo, c_.ProgressAutoScanValor);
  if (windowTitle() != Q(c_.Caption)) setWindowTitle(Q(c_.Caption));

  const bool habilitado = a_.Timer1Habilitado && !terminando_;
  // Calling start on a running timer begins its interval again, so refreshing more than once a
  // second would hold the tick back for good. Hence only a change of state acts.
  if (habilitado != Timer1_->isActive()) habilitado ? Timer1_->start() : Timer1_->stop();

  // Runs before the two requests below because it may set terminando_, which cancels them; it also
  // stops the timer again in that case.
  RefrescarVentana();
  if (c_.TendenciaPedida && !terminando_) {
    // Cleared first, so that a Refrescar caused by showing the window does not find the same
    // request again.
    c_.TendenciaPedida = false;
    if (tendencia_) {
      tendencia_->showNormal();
      tendencia_->raise();
      tendencia_->activateWindow();
    }
  }
  // AcercaDeVisible stays true while the box is open; acercaAbierto_ keeps the next refresh from
  // opening a second one.
  if (c_.AcercaDeVisible && !acercaAbierto_ && !terminando_) MostrarAcercaDe();
}

void VentanaPravik::RefrescarVentana() {
  if (terminando_) return;
  if (c_.Terminar) {
    // Set before close(), so that closeEvent accepts the event and does not ask the logic again.
    terminando_ = true;
    Timer1_->stop();
    bandeja_->hide();
    close();
    QCoreApplication::exit(0);
    // Again once the main loop runs, in case the ending came before it started.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    return;
  }
  if (bandeja_->isVisible() != c_.BandejaVisible) bandeja_->setVisible(c_.BandejaVisible);
  // Ending the program and the tray icon take effect before Abrir; the window state does not.
  if (!abierta_) return;
  if (c_.Minimizada && c_.BandejaVisible) {
    if (!isHidden()) hide();
    // Remembers that the window went into the tray, so that changeEvent does not take a state
    // change there for the operator restoring it.
    enBandeja_ = true;
    // The tray went away with the window in it: the logic decides again, as on a minimise.
    if (!BandejaDisponible())
      QMetaObject::invokeMethod(
          this, [this] { Ejecutar([](AccionesPravik& a) { a.VentanaMinimizada(); }, false); },
          Qt::QueuedConnection);
  } else if (c_.Minimizada) {
    enBandeja_ = false;
    if (!isMinimized()) setWindowState(windowState() | Qt::WindowMinimized);
    if (isHidden()) show();
  } else if (enBandeja_ || isMinimized() || isHidden()) {
    enBandeja_ = false;
    showNormal();
    raise();
    activateWindow();
  }
}

void VentanaPravik::Abrir() {
  if (terminando_) return;
  // Must precede Refrescar, which otherwise leaves the window state untouched. A window that
  // starts minimised is not shown here, so it does not appear at normal size first.
  abierta_ = true;
  if (!c_.Minimizada) show();
  // Start-up may have filled the models without letting the window show them.
  Refrescar();
}

void VentanaPravik::MostrarAcercaDe() {
  acercaAbierto_ = true;
  auto* acerca = new FrmAbout(windowIcon(), this);
  acerca->setAttribute(Qt::WA_DeleteOnClose);
  connect(acerca, &QDialog::finished, this, [this] {
    // Both flags must be cleared before Refrescar: with the request still set and the box marked
    // as closed, it would open another.
    acercaAbierto_ = false;
    c_.AcercaDeVisible = false;
    Refrescar();
  });
  // No loop of its own: the ticks keep running the cycle while the box is open.
  acerca->open();
}

void VentanaPravik::PulsarBandeja(int boton) {
  Ejecutar([boton](AccionesPravik& a) { a.ClickBandeja(boton); }, false);
  // The handler has run by now and may have ended the program, so terminando_ is read afterwards.
  if (boton == 2 && !terminando_) mnuprograma_->popup(QCursor::pos());
}

void VentanaPravik::changeEvent(QEvent* evento) {
  QMainWindow::changeEvent(evento);
  if (evento->type() != QEvent::WindowStateChange || terminando_) return;
  const auto antes = static_cast<QWindowStateChangeEvent*>(evento)->oldState();
  // Comparing with the old state picks out the moment of minimising; other changes, such as
  // maximising, pass by.
  if (isMinimized() && !(antes & Qt::WindowMinimized)) {
    c_.Minimizada = true;
    // Hiding the window inside its own state change upsets some window managers.
    QMetaObject::invokeMethod(
        this, [this] { Ejecutar([](AccionesPravik& a) { a.VentanaMinimizada(); }, false); },
        Qt::QueuedConnection);
  } else if (!isMinimized() && (antes & Qt::WindowMinimized) && !enBandeja_) {
    // The operator restored the window, for example from the task bar. If the model still said
    // minimised, the next Refrescar would minimise it again.
    c_.Minimizada = false;
  }
}

void VentanaPravik::closeEvent(QCloseEvent* evento) {
  // Ejecutar ends in Refrescar, which turns a Terminar set by the handler into terminando_ before
  // the line below reads it.
  if (!terminando_) Ejecutar([](AccionesPravik& a) { a.CerrarVentana(); }, false);
  // Closing ends the program only when the logic says so.
  evento->setAccepted(terminando_);
}

bool VentanaPravik::VentanaVisible() const {
  return isVisible();
}

bool VentanaPravik::BandejaDisponible() const {
  if (QGuiApplication::platformName() == "xcb") return HayBandejaX();
  return QSystemTrayIcon::isSystemTrayAvailable();
}

bool VentanaPravik::CargarIconoBandeja(const std::string& ruta) {
  const QString archivo = Q(ruta);
  // The image is decoded as a test, because a QIcon made from an unreadable file need not be null.
  // On failure the previous icon stays in use.
  if (!QFile::exists(archivo) || QImageReader(archivo).read().isNull()) return false;
  QIcon icono(archivo);
  if (icono.isNull()) return false;
  iconoBandeja_ = icono;
  bandeja_->setIcon(icono);
  return true;
}

void VentanaPravik::MostrarMensaje(const std::string& titulo, const std::string& texto,
                                   std::function<void()> alCerrar) {
  Caja(titulo, texto, std::move(alCerrar), Qt::WindowModal);
}

// Unlike MostrarMensaje, which blocks the main window until the box is closed, an alarm leaves it
// usable.
void VentanaPravik::MostrarAlarma(const std::string& titulo, const std::string& texto,
                                  std::function<void()> alCerrar) {
  Caja(titulo, texto, std::move(alCerrar), Qt::NonModal);
}

void VentanaPravik::Caja(const std::string& titulo, const std::string& texto,
                         std::function<void()> alCerrar, Qt::WindowModality modalidad) {
  if (terminando_) return;
  const QString t = Q(titulo), x = Q(texto);
  // A fault that repeats every cycle must not pile up boxes of the same message.
  for (const QMessageBox* abierta : findChildren<QMessageBox*>(Qt::FindDirectChildrenOnly)) {
    // Title and text must both match. The repeated call then ends here, and its alCerrar is not
    // run. Visibility is tested because a closed box exists until Qt deletes it.
    if (abierta->isVisible() && abierta->windowTitle() == t && abierta->text() == x) return;
  }
  auto* caja = new QMessageBox(QMessageBox::Information, t, x, QMessageBox::Ok, this);
  caja->setAttribute(Qt::WA_DeleteOnClose);
  // Runs however the box is closed, by its button or by the window frame.
  if (alCerrar) connect(caja, &QDialog::finished, this, [f = std::move(alCerrar)] { f(); });
  // Without a loop of its own: the ticks keep running the cycle meanwhile.
  caja->setWindowModality(modalidad);
  // Returns at once, so the caller goes on before the operator has answered; what must wait
  // belongs in alCerrar.
  caja->show();
}

}  // namespace zunel
