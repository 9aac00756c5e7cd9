#pragma once
// The window controls that the data store reads and writes. The window mirrors them.

#include <array>
#include <string>

namespace zunel {

struct ControlesDatos {
  // Database panel: "user;password;server", the database name, the provider.
  std::string Textdbserver = "(local)\\SQLExpress";
  std::string Textdbbase = "zunel";
  std::string txtProvider = "SQLNCLI10";
  std::string controladorOdbc = "FreeTDS";
  std::string LabelConexion;
  // Image2(0) "Base de Datos no Conectada", Image2(1) "Base de Datos Conectada"
  std::array<bool, 2> Image2Visible{false, false};
  // Reading panel: data file and log file sizes.
  std::array<std::string, 2> TextSizeDB{};
  bool CheckSAF = false;  // "Generar archivo .dat"
};

}  // namespace zunel
