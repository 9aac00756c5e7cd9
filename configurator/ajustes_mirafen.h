#pragma once
// mirafen's settings of the installation, in mirafen.ini beside the program: the operator
// password as an Argon2id hash and the gateway token, protected under the installation's key.

#include <filesystem>
#include <optional>
#include <string>

#include "platform/ajustes/archivo_ajustes.h"
#include "platform/ajustes/clave_operador.h"
#include "platform/ajustes/secretos.h"

namespace zunel {

inline constexpr const char* kArchivoAjustesMirafen = "mirafen.ini";
inline constexpr const char* kArchivoClaveInstalacion = "zunel.key";  // shared with pravik
inline constexpr const char* kAjusteToken = "token";

class AjustesMirafen {
 public:
  explicit AjustesMirafen(const std::filesystem::path& carpeta);
  // clave_ keeps a reference to archivo_.
  AjustesMirafen(const AjustesMirafen&) = delete;
  AjustesMirafen& operator=(const AjustesMirafen&) = delete;

  // The operator password (ClaveOperador::Comprobar).
  Comprobacion ComprobarClave(const std::string& escrita, std::string* error) {
    return clave_.Comprobar(escrita, error);
  }
  ClaveOperador& Clave() { return clave_; }

  // The gateway token: 32 lower-case hexadecimal digits. nullopt with `*error` set when it is
  // missing, cannot be read or decrypted, or has another form. A clear token found in the file
  // is used and written back protected.
  std::optional<std::string> Token(std::string* error);
  bool PonerToken(const std::string& token, std::string* error);

  bool ClaveInsegura() const { return secretos_.ClaveInsegura(); }
  const std::filesystem::path& Ruta() const { return archivo_.Ruta(); }
  const std::filesystem::path& RutaClave() const { return secretos_.RutaClave(); }

  static bool TokenValido(const std::string& token);

 private:
  ArchivoAjustes archivo_;
  Secretos secretos_;
  ClaveOperador clave_{archivo_};
};

}  // namespace zunel
