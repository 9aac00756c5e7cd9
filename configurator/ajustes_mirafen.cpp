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

Comprobacion AjustesMirafen::ComprobarClave(const std::string& escrita, std::string* error) {
  std::string fallo;
  std::optional<std::string> guardada = archivo_.Leer(kAjusteClave, &fallo);
  if (!fallo.empty()) {
    Poner(error, fallo);
    return Comprobacion::Fallo;
  }
  if (!guardada)
    return escrita == kClaveEntrega ? Comprobacion::Correcta : Comprobacion::Incorrecta;
  if (guardada->empty()) {
    Poner(error, "la clave guardada en " + archivo_.Ruta().string() + " esta vacia");
    return Comprobacion::Fallo;
  }
  if (Secretos::EsHash(*guardada)) {
    return Secretos::VerificarClave(*guardada, escrita) ? Comprobacion::Correcta
                                                        : Comprobacion::Incorrecta;
  }
  if (escrita != *guardada) return Comprobacion::Incorrecta;
  // A failed rewrite leaves the clear setting in use; the next login tries again.
  PonerClave(escrita, nullptr);
  return Comprobacion::Correcta;
}

bool AjustesMirafen::PonerClave(const std::string& nueva, std::string* error) {
  if (nueva.empty()) {
    Poner(error, "la clave no puede quedar vacia");
    return false;
  }
  std::optional<std::string> hash = Secretos::HashClave(nueva);
  if (!hash) {
    Poner(error, "no hay memoria para el hash de la clave");
    return false;
  }
  return archivo_.Escribir(kAjusteClave, *hash, error);
}

std::optional<std::string> AjustesMirafen::Token(std::string* error) {
  std::string fallo;
  std::optional<std::string> guardado = archivo_.Leer(kAjusteToken, &fallo);
  if (!guardado) {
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
