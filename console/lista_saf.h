#pragma once
// The points of the export file, read from zunelsaf.ini of the program folder.

#include <array>
#include <cstdint>
#include <filesystem>

namespace zunel {

inline constexpr const char* kArchivoSaf = "zunelsaf.ini";

struct ListaSaf {
  static constexpr int kCapacidad = 101;
  std::array<int16_t, kCapacidad> SafPunto{};   // 0-based index into the point table
  std::array<int16_t, kCapacidad> SafEstado{};  // 1: exported as an on/off state
  int16_t SafUltimo = -1;                       // index of the last entry loaded
};

// Replaces `lista` with the entries of <carpeta>/zunelsaf.ini: 1-based point numbers, "*" in
// front for an on/off state, separated by commas or line ends, optionally quoted.
// An entry without a number, or naming no slot of the point table, is skipped and uses no index;
// reading stops after kCapacidad entries. A missing or empty file leaves SafUltimo at -1.
void CargarListaSaf(const std::filesystem::path& carpeta, ListaSaf& lista);

}  // namespace zunel
