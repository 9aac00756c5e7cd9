#pragma once
// The effects on the window that the logic needs beyond its control model.

#include <string>

namespace zunel {

class InterfazUsuario {
 public:
  virtual ~InterfazUsuario() = default;
  // Lets pending window events run (timer ticks, clicks) and brings the window up to date.
  virtual void ProcesarEventos() = 0;
  // False while the main window is hidden in the tray.
  virtual bool VentanaVisible() const = 0;
  // Loads the icon file into the tray icon; false (tray unchanged) when it cannot be read.
  virtual bool CargarIconoBandeja(const std::string& ruta) = 0;
  // A modal box with an OK button; window events keep running while it is open.
  virtual void MostrarMensaje(const std::string& titulo, const std::string& texto) = 0;
};

}  // namespace zunel
