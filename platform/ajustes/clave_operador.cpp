/*
 * Checks and stores the operator password held under one settings key. Comprobar reads the setting
 * and takes one of four paths: no setting, an empty one, a hash, or clear text. A clear match goes
 * on into Poner, which hashes and writes.
 */
#include "platform/ajustes/clave_operador.h"

#include "platform/ajustes/secretos.h"

namespace zunel {
namespace {

void PonerError(std::string* error, std::string texto) {
  if (error) *error = std::move(texto);
}

}  // namespace

Comprobacion ClaveOperador::Comprobar(const std::string& escrita, std::string* error) {
  PonerError(error, "");
  std::string fallo;
  std::optional<std::string> guardada = archivo_.Leer(kAjusteClave, &fallo);
  // Leer returns nullopt for a missing key and for a failure alike; only this text tells them
  // apart, so it is tested first.
  if (!fallo.empty()) {
    PonerError(error, fallo);
    return Comprobacion::Fallo;
  }
  if (!guardada)
    return escrita == kClaveEntrega ? Comprobacion::Correcta : Comprobacion::Incorrecta;
  if (guardada->empty()) {
    PonerError(error, "la clave guardada en " + archivo_.Ruta().string() + " esta vacia");
    return Comprobacion::Fallo;
  }
  // Must precede the clear comparison below, or typing the stored hash itself would match.
  if (Secretos::EsHash(*guardada)) {
    return Secretos::VerificarClave(*guardada, escrita) ? Comprobacion::Correcta
                                                        : Comprobacion::Incorrecta;
  }
  if (escrita != *guardada) return Comprobacion::Incorrecta;
  // A failed rewrite leaves the clear setting in use; the next login tries again.
  if (!Poner(escrita, &fallo)) {
    PonerError(error, "la clave en claro de " + archivo_.Ruta().string() +
                          " no se pudo reemplazar por su hash: " + fallo);
  }
  return Comprobacion::Correcta;
}

bool ClaveOperador::Poner(const std::string& nueva, std::string* error) {
  if (nueva.empty()) {
    PonerError(error, "la clave no puede quedar vacia");
    return false;
  }
  // Hashing comes before the write, so a failure here leaves the old setting.
  std::optional<std::string> hash = Secretos::HashClave(nueva);
  if (!hash) {
    PonerError(error, "no hay memoria para el hash de la clave");
    return false;
  }
  return archivo_.Escribir(kAjusteClave, *hash, error);
}

}  // namespace zunel
