#pragma once
// The settings file of a program (pravik.ini, mirafen.ini): a "[Configuracion]" line, then one
// "key=value" a line. The key is the text before the first "=", compared exactly (case counts,
// blanks count); the value is the rest of the line, verbatim: no quoting, no escapes, so commas,
// backslashes and further "=" stay as they are. Lines ending in CR LF read the same as LF ones.
// Lines without "=" (the section line) are kept and otherwise ignored; when a key appears twice
// the first one counts.

#include <filesystem>
#include <optional>
#include <string>

namespace zunel {

class ArchivoAjustes {
 public:
  explicit ArchivoAjustes(std::filesystem::path ruta) : ruta_(std::move(ruta)) {}

  const std::filesystem::path& Ruta() const { return ruta_; }

  // The value of `clave`. nullopt with `*error` cleared: the file or the key is missing (the
  // caller's default applies). nullopt with `*error` set: the file exists but cannot be read,
  // or the key cannot be a key (empty, or holding "=" or a line break).
  std::optional<std::string> Leer(const std::string& clave, std::string* error = nullptr) const;

  // Leer, with `defecto` for a missing file or key and also on a failure (then `*error` is set).
  std::string Leer(const std::string& clave, const std::string& defecto, std::string* error) const;

  // Sets one key and keeps every other line as it was; a new key goes at the end, a missing
  // file is created with the section line. The file is replaced atomically, so a failure leaves
  // the old file whole. False with `*error` set when the file cannot be read or written (a
  // read-only folder) or when the value holds a line break (or a NUL), which the format cannot
  // carry.
  bool Escribir(const std::string& clave, const std::string& valor, std::string* error = nullptr);

  static constexpr const char* kSeccion = "[Configuracion]";

 private:
  std::filesystem::path ruta_;
};

}  // namespace zunel
