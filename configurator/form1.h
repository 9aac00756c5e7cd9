#pragma once
// mirafen's main window: the tab control CTab with "Inicio" (the ten fields and the login),
// "Configuracion" (Grid1 and the cmdGuardar buttons) and "Resultado" (TextResultado). It
// shows the models of Configurador and calls one of its functions a handler.

#include <QWidget>
#include <array>

#include "configurator/configurador.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;

namespace zunel {

class Form2;

class Form1 final : public QWidget {
 public:
  Form1(Configurador& logica, Form2& form2);

  // Window load: runs Form_Load and, once the window manager has placed this window, shows the
  // diagram beside it.
  void Cargar();
  // Mirrors both models.
  void Mostrar();

 protected:
  void closeEvent(QCloseEvent* evento) override;
  bool eventFilter(QObject* objeto, QEvent* evento) override;

 private:
  QWidget* PaginaInicio();
  QWidget* PaginaConfiguracion();
  void CeldaCambiada(int fila, int columna);
  void MostrarGrilla();
  void MostrarMensaje(const std::string& texto);
  void MostrarDiagrama();

  Configurador& logica_;
  Form2& form2_;
  bool reflejando_ = false;      // our own changes to the controls are no operator edits
  bool esperandoLugar_ = false;  // the diagram waits for this window's first expose

  QTabWidget* CTab;
  std::array<QLabel*, kCampos> lblNombreDe;
  std::array<QLineEdit*, kCampos> txtText1;
  QPushButton* cmdCommand1;
  QTableWidget* Grid1;
  std::array<QPushButton*, 3> cmdGuardar;
  QPlainTextEdit* TextResultado;
};

}  // namespace zunel
