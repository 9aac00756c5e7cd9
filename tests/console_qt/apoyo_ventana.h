#pragma once
// What the window tests share: the four models, a handler set that records each call with the
// model state it found, and helpers to reach widgets and modal boxes.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "console/qt/ventana_pravik.h"

namespace zunel::prueba {

// The window shows its models and what is pending on the event loop runs: the tests' own turn
// of the loop, which the program never takes from inside a handler.
inline void ProcesarEventos(VentanaPravik& ventana) {
  ventana.Refrescar();
  QCoreApplication::processEvents();
}

struct Modelos {
  ControlesConsola c;
  ControlesAdquisicion a;
  ControlesDatos d;
  ControlesWeb w;
};

// Records every call; where a test needs the logic's answer, it changes the model as the
// logic would. `falla` names a call that throws instead.
class AccionesGrabadas final : public AccionesPravik {
 public:
  explicit AccionesGrabadas(Modelos& m) : m_(m) {}

  std::vector<std::string> llamadas;
  std::string falla;
  bool cerrarTermina = true;
  // The window, whose tray the logic asks about on a minimise.
  const InterfazUsuario* ui = nullptr;

  std::string Ultima() const { return llamadas.empty() ? "" : llamadas.back(); }

  void Command4(int i) override {
    Anotar("Command4(" + std::to_string(i) + ")");
    if (i < 2) m_.a.Timer1Habilitado = i == 0;
  }
  void Command1() override { Anotar("Command1"); }
  void Command2() override { Anotar("Command2"); }
  void Login() override { Anotar("Login " + m_.c.txtusuario + "/" + m_.c.txtpassword); }
  void MenuLectura() override { Anotar("MenuLectura"); }
  void MenuBaseDatos() override { Anotar("MenuBaseDatos"); }
  void MenuModulo() override { Anotar("MenuModulo"); }
  void MenuSalir() override {
    Anotar("MenuSalir");
    m_.c.Terminar = true;
  }
  void MenuAcerca() override {
    Anotar("MenuAcerca");
    m_.c.AcercaDeVisible = true;
  }
  // Names the option and the state its box had in the model when the handler ran.
  void ClickOpcion(Opcion o) override {
    static constexpr const char* kNombres[] = {"chkAvisarCada", "chkNoGenera", "chkSoloEmergencia",
                                               "chkGenerarC", "Check4"};
    const bool estados[] = {m_.c.chkAvisarCada, m_.c.chkNoGenera, m_.c.chkSoloEmergencia,
                            m_.c.chkGenerarC, m_.c.Check4};
    const int i = static_cast<int>(o);
    Anotar(std::string("ClickOpcion ") + kNombres[i] + "=" + (estados[i] ? "1" : "0"));
  }
  void CambioTextfalso() override { Anotar("CambioTextfalso " + m_.c.Textfalso); }
  void CambioTxtdiferencia() override { Anotar("CambioTxtdiferencia " + m_.c.Txtdiferencia); }
  void Actualizar() override { Anotar("Actualizar"); }
  void AutoScan() override { Anotar("AutoScan"); }
  void Procede() override { Anotar("Procede"); }
  void VentanaMinimizada() override {
    Anotar("VentanaMinimizada");
    m_.c.Minimizada = true;
    m_.c.BandejaVisible = ui && ui->BandejaDisponible();
  }
  void ClickBandeja(int boton) override {
    Anotar("ClickBandeja(" + std::to_string(boton) + ")");
    if (boton == 1 && m_.c.Minimizada) m_.c.Minimizada = m_.c.BandejaVisible = false;
  }
  void MenuTendencia() override {
    Anotar("MenuTendencia");
    m_.c.TendenciaPedida = true;
  }
  void TickTimer1() override { Anotar("TickTimer1"); }
  void CerrarVentana() override {
    Anotar("CerrarVentana");
    if (cerrarTermina) m_.c.Terminar = true;
  }

 private:
  void Anotar(const std::string& llamada) {
    llamadas.push_back(llamada);
    if (!falla.empty() && llamada.rfind(falla, 0) == 0)
      throw std::runtime_error("falla de " + falla);
  }
  Modelos& m_;
};

class VentanaPrueba : public ::testing::Test {
 protected:
  VentanaPrueba() {
    ventana.FijarAcciones(&acciones);
    acciones.ui = &ventana;
  }
  // A window that ended asked the application to quit; one run of the main loop takes that
  // request, so the next test's modal boxes run their own loops again.
  void TearDown() override {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }

  template <class T = QObject>
  T* Buscar(const char* nombre) {
    T* objeto = ventana.findChild<T*>(nombre);
    EXPECT_NE(objeto, nullptr) << nombre;
    return objeto;
  }

  Modelos m;
  AccionesGrabadas acciones{m};
  VentanaPravik ventana{m.c, m.a, m.d, m.w};
};

// The caption or text a control shows, whatever its kind.
inline QString TextoDe(const QObject* objeto) {
  if (auto* x = qobject_cast<const QAbstractButton*>(objeto)) return x->text();
  if (auto* x = qobject_cast<const QGroupBox*>(objeto)) return x->title();
  if (auto* x = qobject_cast<const QMenu*>(objeto)) return x->title();
  if (auto* x = qobject_cast<const QAction*>(objeto)) return x->text();
  if (auto* x = qobject_cast<const QLabel*>(objeto)) return x->text();
  if (auto* x = qobject_cast<const QLineEdit*>(objeto)) return x->text();
  if (auto* x = qobject_cast<const QPlainTextEdit*>(objeto)) return x->toPlainText();
  return "<" + QString(objeto ? objeto->metaObject()->className() : "nada") + ">";
}

// The box on show in front of the others; boxes open without a loop of their own, so the call
// that opened one has returned while it is still up.
inline QWidget* CajaAbierta() {
  return QApplication::activeModalWidget();
}

// Presses a box's OK and lets it go away.
inline void PulsarOK(QWidget* caja) {
  auto* mensaje = qobject_cast<QMessageBox*>(caja);
  if (!mensaje) {
    ADD_FAILURE() << "no message box on show";
    return;
  }
  mensaje->button(QMessageBox::Ok)->click();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace zunel::prueba
