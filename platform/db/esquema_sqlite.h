#pragma once
// The tables a SQLite file gets at connection.

#include <span>
#include <string_view>

#include "platform/base_datos.h"

namespace zunel {

// Statements that create whatever the file lacks and keep what it holds: tables, the
// indexes of the per-point updates, and for the plant schema the row 1 of ZUNELULTIMAFECHA.
std::span<const std::string_view> SentenciasEsquema(EsquemaBase esquema);

}  // namespace zunel
