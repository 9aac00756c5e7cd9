#pragma once
// Secrets of an installation kept in its settings files.
//
// Stored passwords and tokens: "enc:" + base64 (standard alphabet, with padding) of a fresh
// nonce followed by the libsodium secretbox of the text, under a key file of the program folder
// that only this installation has. It protects a settings file that is copied or backed up
// without the key file; it does not protect against someone who can read both files.
// Operator passwords: Argon2id hashes in libsodium's string form ("$argon2id$...").
//
// No function here logs anything; the callers must not log the texts either.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace zunel {

class Secretos {
 public:
  // `archivoClave` is a file name in `carpeta`, e.g. "zunel.key".
  Secretos(std::filesystem::path carpeta, const std::string& archivoClave)
      : ruta_(std::move(carpeta) / archivoClave) {}

  const std::filesystem::path& RutaClave() const { return ruta_; }

  // The protected form of `claro`. The key file is created at the first use (mode 0600,
  // never through a symbolic link; when two programs race, both end up with the one key that
  // won). nullopt with `*error` set when no key can be had: a key file that cannot be read or
  // created, or one of the wrong size, which is never replaced.
  std::optional<std::string> Proteger(const std::string& claro, std::string* error = nullptr);

  // The clear text of a protected text. Any text without the "enc:" prefix is already clear and
  // comes back unchanged, so a clear value found in a file is still used. nullopt with `*error`
  // set when a protected text cannot be decrypted (another installation's key, a changed text,
  // no key file).
  std::optional<std::string> Revelar(const std::string& texto, std::string* error = nullptr) const;

  // True when the key file exists and its group or others may read or write it; the caller
  // reports that as urgent.
  bool ClaveInsegura() const;

  static bool Protegido(std::string_view texto) { return texto.starts_with(kPrefijo); }

  // Argon2id with libsodium's interactive limits; nullopt when the memory cannot be had.
  static std::optional<std::string> HashClave(const std::string& clave);
  // True when `clave` matches `hash`; false for a wrong password and for a text that is no hash.
  static bool VerificarClave(const std::string& hash, const std::string& clave);
  static bool EsHash(std::string_view texto) { return texto.starts_with("$argon2id$"); }

  static constexpr std::string_view kPrefijo = "enc:";

 private:
  std::filesystem::path ruta_;
};

}  // namespace zunel
