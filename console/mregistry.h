#pragma once
// The settings store: named texts of the section "Configuracion", kept in pravik.ini.

#include <cstdint>
#include <optional>
#include <string>

namespace zunel {

// The file behind the store (one "key=value" a line); the platform's settings file serves it.
class ArchivoDeAjustes {
 public:
  virtual ~ArchivoDeAjustes() = default;
  // nullopt with an empty `error` when the file or the key is missing; with a text on a failure.
  virtual std::optional<std::string> Leer(const std::string& clave, std::string& error) = 0;
  virtual bool Escribir(const std::string& clave, const std::string& valor, std::string& error) = 0;
};

// How the password part of dbserver is kept: only this installation turns it back.
class Protector {
 public:
  virtual ~Protector() = default;
  virtual std::optional<std::string> Proteger(const std::string& clara) = 0;
  // A text that is not protected is taken as clear text.
  virtual std::optional<std::string> Revelar(const std::string& guardada) = 0;
};

struct ErrorAjustes {
  uint32_t numero = 0;
  std::string mensaje;
};

constexpr uint32_t kErrorObjeto = 0x80040000;

class MRegistry {
 public:
  MRegistry(ArchivoDeAjustes& archivo, Protector& protector) : archivo_(archivo), protector_(protector) {}

  std::optional<ErrorAjustes> SaveRegString(const std::string& AppName, const std::string& Section,
                                            const std::string& Key, const std::string& Value);
  // The stored value, `Default` when there is none; `error` set on a failure.
  std::string GetRegString(const std::string& AppName, const std::string& Section, const std::string& Key,
                           const std::string& Default, std::optional<ErrorAjustes>& error);

 private:
  ArchivoDeAjustes& archivo_;
  Protector& protector_;
};

// dbserver's password part, the text between the first and the second ";".
std::string CambiarClaveServidor(const std::string& dbserver, const std::string& clave, bool& tieneClave);

}  // namespace zunel
