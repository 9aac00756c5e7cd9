#pragma once
// The settings store: named texts of the section "Configuracion", kept in pravik.ini.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/ajustes/archivo_ajustes.h"
#include "platform/ajustes/secretos.h"

namespace zunel {

struct ErrorAjustes {
  uint32_t numero = 0;
  std::string mensaje;
};

constexpr uint32_t kErrorObjeto = 0x80040000;

class MRegistry {
 public:
  // The settings file, and the secrets that protect dbserver's password part.
  MRegistry(ArchivoAjustes& archivo, Secretos& protector)
      : archivo_(archivo), protector_(protector) {}

  // Whether the store is there at all (a new installation has none yet).
  bool Existe() const {
    std::error_code e;
    return std::filesystem::exists(archivo_.Ruta(), e) || e;
  }
  std::optional<ErrorAjustes> SaveRegString(const std::string& AppName, const std::string& Section,
                                            const std::string& Key, const std::string& Value);
  // The stored value, `Default` when there is none; `error` set on a failure.
  std::string GetRegString(const std::string& AppName, const std::string& Section,
                           const std::string& Key, const std::string& Default,
                           std::optional<ErrorAjustes>& error);
  // dbserver as found stored: a clear password part (written by hand) is stored protected now,
  // making the key file if there is none. Nothing is written when dbserver is missing, has no
  // password part, an empty one, or one already protected.
  std::optional<ErrorAjustes> ProtegerServidorGuardado(const std::string& AppName,
                                                       const std::string& Section);

 private:
  ArchivoAjustes& archivo_;
  Secretos& protector_;
};

// dbserver's password part, the text between the first and the second ";".
std::string CambiarClaveServidor(const std::string& dbserver, const std::string& clave,
                                 bool& tieneClave);

}  // namespace zunel
