#pragma once
// pravik's operator console: start-up, the configuration save, the login, the menus and
// options, the module view, AutoScan and manual creation, the tray and the ending.

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "acquisition/motor_adquisicion.h"
#include "console/controles_consola.h"
#include "console/mregistry.h"
#include "platform/ajustes/clave_operador.h"
#include "store/almacen_datos.h"

namespace zunel {

struct DependenciasConsola {
  ControlesConsola& controles;
  MotorAdquisicion& motor;
  AlmacenDatos& almacen;
  ListaSaf& saf;
  MRegistry& registro;
  InterfazUsuario& ui;
  Reloj& reloj;
  std::filesystem::path carpeta;
  ClaveOperador& claveOperador;  // the installation keeps it as a hash
  std::function<void(const FechaHora&)> publicarFecha;
  // Told of every caption, so the watchdog can find the window.
  std::function<void(const std::string&)> anunciarTitulo;
  std::string nombreEquipo;
  // Between two attempts to connect at start-up.
  std::chrono::milliseconds pausaIntentos{3000};
};

class ConsolaPravik : public AccionesPravik {
 public:
  static constexpr const char* kAppName = "pravik";
  static constexpr const char* kSeccion = "Configuracion";
  static constexpr const char* kTitulo = "Zunel VEX";
  static constexpr int kIntentosBase = 5;
  static constexpr int kFilasGuardadas = 191;

  explicit ConsolaPravik(DependenciasConsola d);

  // The load of Form1, after the previous-instance test. It returns before the database is
  // tried: the attempts, and the rest of the start-up after them, follow on the event loop.
  // IniciandoAun() tells whether they are still to come.
  void Iniciar();
  bool IniciandoAun() const { return d_.almacen.estado.ConectandoInicio; }

  void Command4(int indice) override;
  void Command1() override;
  void Command2() override { Terminar(); }
  void Login() override;
  void MenuLectura() override { MostrarPanel(1); }
  void MenuBaseDatos() override { MostrarPanel(2); }
  void MenuModulo() override { MostrarPanel(3); }
  void MenuSalir() override { Terminar(); }
  void MenuAcerca() override { c_.AcercaDeVisible = true; }
  void MenuTendencia() override { c_.TendenciaPedida = true; }
  void ClickOpcion(Opcion opcion) override;
  void CambioTextfalso() override;
  void CambioTxtdiferencia() override;
  void Actualizar() override { VistaModulo(); }
  void AutoScan() override;
  void Procede() override;
  void VentanaMinimizada() override;
  void ClickBandeja(int boton) override;
  void TickTimer1() override {
    d_.motor.ciclo.TickTimer1();
    SeguirValores();
  }
  void CerrarVentana() override { Terminar(); }

  void VistaModulo();
  // While the module panel is on show, the grid's "Valor" follows the readings, in each row that
  // still shows its point of the table; a row the operator changed is left as typed.
  void SeguirValores();
  void ReconstruirTabla();

  ControlesConsola& Controles() { return c_; }
  int16_t PanelActual = 1;
  std::string UsuarioActual;
  // Set when the right button on the tray asks for the "Programa" menu.
  bool MenuProgramaPedido = false;

 private:
  std::string Leer(const std::string& clave, const std::string& porDefecto);
  void Escribir(const std::string& clave, const std::string& valor, std::string& errores);
  void MostrarPanel(int panel);
  bool ClaveCorrecta();
  // ventana_lectura and ventana_escritura into the master; a bad text keeps the default.
  void AplicarVentanas();
  // Each line's port and settings from pravik.ini, from line `desde` (0-based) on.
  void LeerLineas(int desde);
  void Terminar();
  void IntentarConexion(int intento);
  void TerminarInicio();
  // The saved points that the next start would not load, told in a box and in the log.
  void AvisarPuntosSinSensor();
  // The first start of an installation: the embedded database, kept in the new pravik.ini.
  void PrimeraInstalacion();
  static constexpr const char* kProveedorEmbebido = "SQLite";
  static constexpr const char* kBaseEmbebida = "nodera.db";
  static constexpr const char* kServidorEmbebido = ";;";
  // AutoScan's and manual creation's next probe.
  void SondearAutoScan(int pasada, int direccion, int fila);
  void SondearProcede(int direccion, int desde, int hasta, int fila, std::set<int> analogas);
  void AnunciarTitulo();
  int16_t DiferenciaDe(const std::string& texto) const;
  bool HayFilaLibre(int fila) const;

  DependenciasConsola d_;
  ControlesConsola& c_;
  Alarma inicio_{d_.reloj};
  // AutoScan or manual creation is probing the lines.
  bool sondeando_ = false;
  bool ajustesIlegibles_ = false;  // the settings file's fault has been logged
  std::string errorArchivo_;       // and what it was
};

}  // namespace zunel
