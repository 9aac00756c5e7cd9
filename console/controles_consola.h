#pragma once
// The controls of pravik's main window that the console logic reads and writes, beyond those
// of the engine (ControlesAdquisicion), the data store (ControlesDatos) and the web (ControlesWeb).
// The window mirrors them.

#include <string>

#include "console/grilla.h"

namespace zunel {

struct ControlesConsola {
  std::string Caption;  // the window caption
  std::string lblVersion;

  // Reading panel (Frame6)
  bool Check1 = false;              // "Iniciar Lectura al comenzar el programa."
  bool Check2 = false;              // "Iniciar minimizado al comenzar el programa"
  bool chkGrabarEn = false;         // "Grabar en MSAccess (Req.Reiniciar)", not editable
  bool chkNoGenera = false;         // "No genera CRC"
  bool chkLecturaAgrupada = false;  // "Lectura agrupada (valor y estado)"
  bool chkAvisarCada = false;       // "Avisar cada desconexion"
  bool chkSoloEmergencia = false;   // "Solo Emergencia"
  bool chkGenerarC = false;         // "Generar c:\zunel.log"
  bool Check3 = false;              // "Diferencia"
  bool Check4 = false;              // "Valor Falso"
  std::string Txtdiferencia;
  std::string Textfalso;
  // "Esperar N ciclos antes de reintentar un modulo caido" (espera_modulo_caido); 0: never wait
  std::string txtEsperaModulo = "0";

  // Which frame is on show; FrameLogin lies over Framedb or Frame5.
  bool Frame6Visible = true;
  bool FramedbVisible = false;
  bool Frame5Visible = false;
  bool FrameLoginVisible = false;
  std::string txtusuario;
  std::string txtpassword;

  // Module panel (Frame5)
  Grilla grilla;
  std::string txtDesde = "1";
  std::string txthasta = "6";
  bool chkBorraAnteriores = false;
  int ProgressAutoScanMaximo = 512;
  int ProgressAutoScanValor = 0;

  // Window state
  bool Minimizada = false;
  bool BandejaVisible = false;
  bool AcercaDeVisible = false;  // frmAbout on show (modal)
  bool TendenciaPedida = false;  // the window "Tendencia" is to be shown
  bool Terminar = false;         // the program is to end
};

// The options of the reading panel that act when clicked.
enum class Opcion { chkAvisarCada, chkNoGenera, chkSoloEmergencia, chkGenerarC, Check4 };

// What the window calls; each handler runs one function of the logic. The window writes the
// control's new state into the model first, and shows the model afterwards.
class AccionesPravik {
 public:
  virtual ~AccionesPravik() = default;
  virtual void Command4(
      int indice) = 0;          // 0 "Iniciar Lectura", 1 "Detener Lectura", 2 "Probar DevCon"
  virtual void Command1() = 0;  // "Guardar Cambios"
  virtual void Command2() = 0;  // "Salir (No guarda cambios)"
  virtual void Login() = 0;     // cmdCommand3 "Iniciar", or Enter in txtpassword
  virtual void MenuLectura() = 0;
  virtual void MenuBaseDatos() = 0;
  virtual void MenuModulo() = 0;
  virtual void MenuSalir() = 0;
  virtual void MenuAcerca() = 0;
  virtual void MenuTendencia() = 0;
  virtual void ClickOpcion(Opcion opcion) = 0;
  virtual void CambioTextfalso() = 0;
  virtual void CambioTxtdiferencia() = 0;
  virtual void Actualizar() = 0;  // cmdActualizar: the module view
  virtual void AutoScan() = 0;
  virtual void Procede() = 0;
  virtual void VentanaMinimizada() = 0;
  virtual void ClickBandeja(int boton) = 0;  // 1 left, 2 right
  virtual void TickTimer1() = 0;
  virtual void CerrarVentana() = 0;
};

}  // namespace zunel
