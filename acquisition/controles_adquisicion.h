#pragma once
// The window controls that the acquisition engine reads and writes. The window mirrors them.

#include <array>
#include <string>

#include "acquisition/direccion_modulo.h"

namespace zunel {

struct ControlesAdquisicion {
  // Progreso
  int ProgresoMaximo = 100;
  int ProgresoValor = 0;
  std::string TextTiempo;
  std::string TextDebug;
  // Image3(0) "Modulo no Conectado", Image3(1) "Modulo Conectada"
  std::array<bool, 2> Image3Visible{false, false};
  // Why the closed lines did not open, for the picture's tooltip; empty when all are open.
  std::string TooltipModulo;
  // Module panel (lines 1 and 2) and pravik.ini (all): each line's port text (a device, a
  // gateway's tcp:// or rtu+tcp:// address, or empty when the line is unused) and its settings.
  std::array<std::string, kLineas> Textcom{};
  std::array<std::string, kLineas> Textcomcfg = ConfigPorDefecto();
  static constexpr const char* kConfigPorDefecto = "9600,N,8,1";
  static std::array<std::string, kLineas> ConfigPorDefecto() {
    std::array<std::string, kLineas> c;
    c.fill(kConfigPorDefecto);
    return c;
  }
  std::string txtDevcon = "ACPI\\PNP0501";
  bool chkDevCon = false;
  bool Timer1Habilitado = false;
};

}  // namespace zunel
