#pragma once
// The points of the export file, read from zunelsaf.ini of the program folder.

#include <array>
#include <cstdint>
#include <filesystem>

#include "acquisition/tabla_puntos.h"

namespace zunel {

inline constexpr const char* kArchivoSaf = "zunelsaf.ini";

// Replaces `lista` with the entries of <carpeta>/zunelsaf.ini: 1-based point numbers, "*" in
// front for an on/off state, separated by commas or line ends, optionally quoted.
// An entry without a number, or naming no slot of the point table, is skipped and uses no index;
// reading stops after kCapacidad entries. A missing or empty file leaves SafUltimo at -1.
void CargarListaSaf(const std::filesystem::path& carpeta, ListaSaf& lista);

}  // namespace zunel
