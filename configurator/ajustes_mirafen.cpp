/*
 * Moves the gateway token between the settings file and its callers: reading reveals the stored
 * text and then checks its form, while writing checks the form first, so a malformed token never
 * reaches the file. A caller that wants no reason may pass a null error.
 */
#include "configurator/ajustes_mirafen.h"

namespace zunel {
namespace {

void Poner(std::string* error, std::string texto) {
  if (error) *error = std::move(texto);
}

}  // namespace

AjustesMirafen::AjustesMirafen(const std::filesystem::path& carpeta)
    : archivo_(carpeta / kArchivoAjustesMirafen), secretos_(carpeta, kArchivoClaveInstalacion) {}

bool AjustesMirafen::TokenValido(const std::string& token) {
  return token.size() == 32 && token.find_first_not_of("0123456789abcdef") == std::string::npos;
}

std::optional<std::string> AjustesMirafen::Token(std::string* error) {
  std::string fallo;
  std::optional<std::string> guardado = archivo_.Leer(kAjusteToken, &fallo);
  if (!guardado) {
    // An empty fallo means that Leer reported no failure, so the setting is taken as absent.
    Poner(error, fallo.empty() ? "no hay token en " + archivo_.Ruta().string() : fallo);
    return std::nullopt;
  }
  std::optional<std::string> token = secretos_.Revelar(*guardado, &fallo);
  if (!token) {
    Poner(error, fallo);
    return std::nullopt;
  }
  if (!TokenValido(*token)) {
    Poner(error, "el token de " + archivo_.Ruta().string() +
                     " no son 32 digitos hexadecimales en minusculas");
    return std::nullopt;
  }
  // A failed write back is ignored, as the token is still usable; the next call tries again.
  if (!Secretos::Protegido(*guardado)) PonerToken(*token, nullptr);
  return token;
}

bool AjustesMirafen::PonerToken(const std::string& token, std::string* error) {
  if (!TokenValido(token)) {
    Poner(error, "el token del gateway son 32 digitos hexadecimales en minusculas");
    return false;
  }
  std::optional<std::string> protegido = secretos_.Proteger(token, error);
  return protegido && archivo_.Escribir(kAjusteToken, *protegido, error);
}

}  // namespace zunel
