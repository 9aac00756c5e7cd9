#pragma once
// Header only and free of Qt, so the store logic may use it without linking the adapter.

#include <filesystem>

#include "platform/base_datos.h"

namespace zunel {

// The live table's file of the "MS Access" mode: access.db in the program folder, with
// temperaturas_actuales alone.
inline ParametrosConexion ParametrosArchivoVivo(const std::filesystem::path& carpeta) {
  ParametrosConexion p;
  p.proveedor = "SQLite";
  p.base = "access.db";
  p.carpeta = carpeta;
  p.esquema = EsquemaBase::Vivo;
  return p;
}

}  // namespace zunel
