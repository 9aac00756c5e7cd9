#pragma once
// pravik's main window Form1. It shows the control models and hands every operator action to
// AccionesPravik: the action's new control state goes into the model first, the handler runs,
// and the window shows the model again. It holds no logic of its own.

#include <QIcon>
#include <QMainWindow>
#include <deque>
#include <functional>
#include <optional>
#include <string>

#include "acquisition/controles_adquisicion.h"
#include "console/controles_consola.h"
#include "platform/interfaz_usuario.h"
#include "store/controles_datos.h"
#include "web/controles_web.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QSystemTrayIcon;
class QTimer;

namespace zunel {

class TablaGrilla;

class VentanaPravik final : public QMainWindow, public InterfazUsuario {
 public:
  VentanaPravik(ControlesConsola& consola, ControlesAdquisicion& adquisicion, ControlesDatos& datos,
                ControlesWeb& web);
  ~VentanaPravik() override;

  void FijarAcciones(AccionesPravik* acciones) { acciones_ = acciones; }
  // The window "Tendencia", shown when the model asks for it.
  void FijarTendencia(QWidget* tendencia) { tendencia_ = tendencia; }
  // The window that "Programa" / "Diagnostico" shows; the main window becomes its owner.
  void FijarDiagnostico(QWidget* ventana);
  // Shows the window as the model asks: normal, minimised, or hidden with the tray icon. From
  // then on the model's window state drives it.
  void Abrir();
  // Brings every widget, Timer1, the tray and the window state up to date from the models.
  void Refrescar();
  // The program ends as "Salir" ends it (a termination signal asks for it).
  void Salir();
  // A mouse button on the tray icon: 1 left, 2 right (which also pops up "Programa").
  void PulsarBandeja(int boton);
  QIcon IconoBandeja() const { return iconoBandeja_; }

  bool VentanaVisible() const override;
  bool BandejaDisponible() const override;
  bool CargarIconoBandeja(const std::string& ruta) override;
  void MostrarMensaje(const std::string& titulo, const std::string& texto,
                      std::function<void()> alCerrar = {}) override;
  void MostrarAlarma(const std::string& titulo, const std::string& texto,
                     std::function<void()> alCerrar = {}) override;

 protected:
  void changeEvent(QEvent* evento) override;
  void closeEvent(QCloseEvent* evento) override;

 private:
  using Accion = std::function<void(AccionesPravik&)>;

  // A text of a model and the widget that shows it; `mostrado` is what the widget shows, so
  // an unchanged model costs no widget update and never moves the operator's cursor.
  struct EnlaceTexto {
    const std::string* modelo;
    std::function<void(const std::string&)> mostrar;
    std::optional<std::string> mostrado;
  };
  struct EnlaceCasilla {
    QCheckBox* casilla;
    const bool* modelo;
  };
  struct EnlaceVisible {
    QWidget* widget;
    const bool* modelo;
    std::optional<bool> mostrado;  // set explicitly the first time: layouts show the rest
  };

  // Runs a handler, reports an exception it lets out, then shows the models.
  void Ejecutar(const Accion& accion, bool avisarFalla = true);

  // Builders: each widget gets its control's name and is bound to its model.
  QLineEdit* CajaTexto(const char* nombre, std::string& modelo,
                       void (AccionesPravik::*alCambiar)() = nullptr);
  QLineEdit* CajaLectura(const char* nombre, const std::string& modelo);
  QLabel* Etiqueta(const char* nombre, const std::string& modelo);
  QCheckBox* Casilla(const char* nombre, const char* texto, bool& modelo,
                     std::optional<Opcion> opcion = std::nullopt);
  QPushButton* Boton(const char* nombre, const char* texto, Accion accion);
  QLabel* Imagen(QWidget* lugar, const char* nombre, const char* tooltip, const char* icono,
                 const bool& modelo);
  EnlaceTexto& Enlazar(const std::string& modelo, std::function<void(const std::string&)> mostrar);
  void Visible(QWidget* widget, const bool& modelo);

  QWidget* CrearFrame6();
  QWidget* CrearFramedb();
  QWidget* CrearFrame5();
  QWidget* CrearFrameLogin();
  void CrearMenus();
  void CrearBarraEstado();

  void RefrescarVentana();
  void Caja(const std::string& titulo, const std::string& texto, std::function<void()> alCerrar,
            Qt::WindowModality modalidad);
  void MostrarAcercaDe();

  ControlesConsola& c_;
  ControlesAdquisicion& a_;
  ControlesDatos& d_;
  ControlesWeb& w_;
  AccionesPravik* acciones_ = nullptr;

  // deque: the edit handlers keep pointers to their bindings.
  std::deque<EnlaceTexto> textos_;
  std::deque<EnlaceCasilla> casillas_;
  std::deque<EnlaceVisible> visibles_;

  QWidget* Framedb_ = nullptr;
  QWidget* Frame5_ = nullptr;
  TablaGrilla* Grilla_ = nullptr;
  QProgressBar* Progreso_ = nullptr;
  QProgressBar* ProgressAutoScan_ = nullptr;
  QMenu* mnuprograma_ = nullptr;
  QWidget* diagnostico_ = nullptr;
  QTimer* Timer1_ = nullptr;
  QSystemTrayIcon* bandeja_ = nullptr;  // shown only while a tray is there
  QWidget* tendencia_ = nullptr;
  QIcon iconoBandeja_;
  // The logon as last shown: the operator's edits of its mask apply to it.
  std::string servidorMostrado_;

  bool abierta_ = false;
  bool enBandeja_ = false;
  bool terminando_ = false;
  bool acercaAbierto_ = false;
};

}  // namespace zunel
