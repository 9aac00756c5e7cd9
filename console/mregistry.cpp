/*
 * Reads and writes named settings through the settings file, keeping the password part of dbserver
 * protected there and clear for callers. SaveRegString cuts that part out, has it protected and
 * splices it back before writing; GetRegString does the reverse after reading.
 * ProtegerServidorGuardado sends a stored clear value through SaveRegString again. Failures come
 * back as ErrorAjustes values with a number and a message.
 */
#include "console/mregistry.h"

#include "console/mascara_clave.h"

namespace zunel {
namespace {

constexpr const char* kClaveServidor = "dbserver";

bool Vacio(const std::string& t) {
  return t.find_first_not_of(" \t") == std::string::npos;
}

// AppName and Section must not be blank, but they take no part in the lookup, which goes by Key
// alone.
std::optional<ErrorAjustes> Validar(const std::string& AppName, const std::string& Section,
                                    const std::string& Key) {
  if (Vacio(AppName)) return ErrorAjustes{kErrorObjeto + 1000, "AppName may not be empty"};
  if (Vacio(Section)) return ErrorAjustes{kErrorObjeto + 1001, "Section may not be empty"};
  if (Vacio(Key)) return ErrorAjustes{kErrorObjeto + 1002, "Key may not be empty"};
  return std::nullopt;
}

// The flag tells an empty password from a missing one: "ana;;srv" gives an empty text with `tiene`
// true, "ana" an empty text with it false.
std::string ParteClave(const std::string& dbserver, bool& tiene) {
  size_t a = 0, b = 0;
  tiene = UbicarClave(dbserver, a, b);
  return tiene ? dbserver.substr(a, b - a) : std::string();
}

}  // namespace

std::string CambiarClaveServidor(const std::string& dbserver, const std::string& clave,
                                 bool& tieneClave) {
  size_t a = 0, b = 0;
  tieneClave = UbicarClave(dbserver, a, b);
  // Both semicolons survive: the first ends the left piece and the second begins the right one.
  return tieneClave ? dbserver.substr(0, a) + clave + dbserver.substr(b) : dbserver;
}

std::optional<ErrorAjustes> MRegistry::SaveRegString(const std::string& AppName,
                                                     const std::string& Section,
                                                     const std::string& Key,
                                                     const std::string& Value) {
  if (auto e = Validar(AppName, Section, Key)) return e;
  std::string valor = Value;
  if (Key == kClaveServidor) {
    bool tiene = false;
    std::string clara = ParteClave(Value, tiene);
    if (tiene) {
      std::string falla;
      auto protegida = protector_.Proteger(clara, &falla);
      // Leaving before the write keeps the clear password out of the file when it cannot be
      // protected.
      if (!protegida) return ErrorAjustes{kErrorObjeto + 2000, "Could not set key value: " + falla};
      valor = CambiarClaveServidor(Value, *protegida, tiene);
    }
  }
  std::string error;
  if (!archivo_.Escribir(Key, valor, &error))
    return ErrorAjustes{kErrorObjeto + 2000, "Could not open/create registry section: " + error};
  return std::nullopt;
}

std::optional<ErrorAjustes> MRegistry::ProtegerServidorGuardado(const std::string& AppName,
                                                                const std::string& Section) {
  if (auto e = Validar(AppName, Section, kClaveServidor)) return e;
  // A value that cannot be read is reported by its read, GetRegString.
  auto valor = archivo_.Leer(kClaveServidor);
  if (!valor) return std::nullopt;
  bool tiene = false;
  std::string guardada = ParteClave(*valor, tiene);
  // An empty password hides nothing; protecting it would only make a key file.
  if (!tiene || guardada.empty() || Secretos::Protegido(guardada)) return std::nullopt;
  // SaveRegString takes its value as clear text, hence the Protegido test before this call.
  return SaveRegString(AppName, Section, kClaveServidor, *valor);
}

std::string MRegistry::GetRegString(const std::string& AppName, const std::string& Section,
                                    const std::string& Key, const std::string& Default,
                                    std::optional<ErrorAjustes>& error) {
  error = Validar(AppName, Section, Key);
  if (error) return Default;
  std::string falla;
  auto valor = archivo_.Leer(Key, &falla);
  if (!valor) {
    // Without a reason in `falla` the value is simply not there, and the default is returned with
    // no error.
    if (!falla.empty())
      error = ErrorAjustes{kErrorObjeto + 2000, "Could not open registry section: " + falla};
    return Default;
  }
  if (Key == kClaveServidor) {
    bool tiene = false;
    std::string guardada = ParteClave(*valor, tiene);
    if (tiene) {
      auto clara = protector_.Revelar(guardada);
      if (!clara) {
        error =
            ErrorAjustes{kErrorObjeto + 2000, "Could not read the protected password of dbserver"};
        // The caller gets the default and the error, not the protected text as if it were the
        // password.
        return Default;
      }
      return CambiarClaveServidor(*valor, *clara, tiene);
    }
  }
  return *valor;
}

}  // namespace zunel
