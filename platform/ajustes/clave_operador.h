#pragma once
// The operator password of a program, the key clave_operador of its settings file, kept as an
// Argon2id hash. pravik and mirafen check it and set it the same way.

#include <optional>
#include <string>

#include "platform/ajustes/archivo_ajustes.h"

namespace zunel {

inline constexpr const char* kAjusteClave = "clave_operador";
inline constexpr const char* kClaveEntrega = "kpw912";  // the password while none is set

enum class Comprobacion { Correcta, Incorrecta, Fallo };

class ClaveOperador {
 public:
  explicit ClaveOperador(ArchivoAjustes& archivo) : archivo_(archivo) {}

  // The typed password against the setting, exactly. A setting that is not a hash (written by
  // hand) is compared as clear text and, when it matches, replaced by its hash at once; should
  // that rewrite fail, the answer is still Correcta and `*error` says why. Fallo, with `*error`
  // set, when the file cannot be read or the setting is empty: a broken file must not bring
  // back the delivered password.
  Comprobacion Comprobar(const std::string& escrita, std::string* error);
  // Stores the hash of `nueva`; false with `*error` set for an empty password or a failed write.
  bool Poner(const std::string& nueva, std::string* error);

  const std::filesystem::path& Ruta() const { return archivo_.Ruta(); }

 private:
  ArchivoAjustes& archivo_;
};

}  // namespace zunel
