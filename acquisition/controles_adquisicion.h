#pragma once
// The window controls that the acquisition engine reads and writes. The window mirrors them.

#include <array>
#include <string>

namespace zunel {

struct ControlesAdquisicion {
  // Progreso
  int ProgresoMaximo = 100;
  int ProgresoValor = 0;
  std::string TextTiempo;
  std::string TextDebug;
  // Image3(0) "Modulo no Conectado", Image3(1) "Modulo Conectada"
  std::array<bool, 2> Image3Visible{false, false};
  // Module panel: port text (empty: line unused) and settings text of each line.
  std::array<std::string, 2> Textcom{};
  std::array<std::string, 2> Textcomcfg{"9600,N,8,1", "9600,N,8,1"};
  std::string txtDevcon = "ACPI\\PNP0501";
  bool chkDevCon = false;
  bool Timer1Habilitado = false;
};

}  // namespace zunel
