#pragma once
// The scale loader: escalas.txt of the program folder into the scale table.

#include <filesystem>
#include <vector>

#include "acquisition/tabla_puntos.h"

namespace zunel {

inline constexpr const char* kArchivoEscalas = "escalas.txt";

// Replaces `tabla` with the scales of <carpeta>/escalas.txt: one "name,factor,unused,limit"
// line each, EscalaMaximo ten times the limit. Loading stops at the first line with fewer than
// four fields or beyond the table's capacity; the scales before it stay. A missing or unreadable
// file leaves UltimaEscala at -1. Never throws, never reports.
// The line numbers (from 1) of the lines refused because their factor is no number.
std::vector<int> CargarEscalas(const std::filesystem::path& carpeta, TablaEscalas& tabla);

}  // namespace zunel
