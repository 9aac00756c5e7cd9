#pragma once
// The window lookup of the watchdog: the X display, and pravik's window channel in the program
// folder for a pravik that no display shows.

#include <filesystem>
#include <string>

#include "platform/ventanas/ventanas.h"
#include "platform/ventanas/ventanas_x.h"

namespace zunel {

class VentanasSistema final : public Ventanas {
 public:
  // pantalla: the X display ("" for $DISPLAY); carpeta: the program folder of the channel.
  VentanasSistema(std::string pantalla, std::filesystem::path carpeta);
  // Any matching window of the display counts; when the display has none or no display answers,
  // the caption announced through the channel decides.
  bool ExisteVentana(const std::string& titulo) override;
  // True when the display answers now.
  bool PantallaResponde() { return pantalla_.Responde(); }

 private:
  PantallaX pantalla_;
  std::filesystem::path carpeta_;
};

}  // namespace zunel
