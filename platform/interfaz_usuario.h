#pragma once
// The effects on the window that the logic needs beyond its control model.

#include <functional>
#include <string>

namespace zunel {

class InterfazUsuario {
 public:
  virtual ~InterfazUsuario() = default;
  // False while the main window is hidden in the tray.
  virtual bool VentanaVisible() const = 0;
  // Whether the desktop has a system tray now; it may come and go while the program runs.
  virtual bool BandejaDisponible() const = 0;
  // Loads the icon file into the tray icon; false (tray unchanged) when it cannot be read.
  virtual bool CargarIconoBandeja(const std::string& ruta) = 0;
  // A box with an OK button, modal to the main window. It returns at once: ticks and cycles go
  // on while the box is open, and `alCerrar` runs when the operator closes it.
  virtual void MostrarMensaje(const std::string& titulo, const std::string& texto,
                              std::function<void()> alCerrar = {}) = 0;
  // The same box, modal to nothing: while an alarm stands, the operator can still work the
  // window behind it (untick "Avisar cada desconexion", say).
  virtual void MostrarAlarma(const std::string& titulo, const std::string& texto,
                             std::function<void()> alCerrar = {}) {
    MostrarMensaje(titulo, texto, std::move(alCerrar));
  }
};

}  // namespace zunel
