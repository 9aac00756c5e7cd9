#pragma once
// save.txt in mirafen's folder: one line a chamber row, the texts of columns 1 to 17 each
// followed by a tab, lines ended by CR LF, no header. Written in Windows-1252, as the Windows
// tool wrote it; a file that is valid UTF-8 (edited here) is read as UTF-8, any other as
// Windows-1252.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "configurator/modelo_form1.h"

namespace zunel {

inline constexpr const char* kArchivoGrilla = "save.txt";

// Replaces the file whole with rows 1 to the last; the reason when it cannot be written. A cell
// with a character Windows-1252 lacks is refused, naming it, and the file stays as it was.
std::optional<std::string> EscribirGrilla(const std::filesystem::path& ruta,
                                          const std::vector<ModeloForm1::Fila>& grilla);

struct LecturaGrilla {
  std::vector<int> Filas;  // the rows filled, also when the reading then failed
  bool Bien = false;
};

// Fills the grid's rows from the file's lines, row 1 from the first, until the file or the
// grid ends (999 lines at most); the row count stays. It fails on a missing or empty file, a
// line with more than 17 tabs (that row is left as it was) and a grid without chamber rows.
LecturaGrilla LeerGrilla(const std::filesystem::path& ruta, std::vector<ModeloForm1::Fila>& grilla);

}  // namespace zunel
