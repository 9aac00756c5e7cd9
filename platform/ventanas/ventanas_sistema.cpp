/*
 * Looks for a caption among the display's windows and then in the window channel, with the same
 * comparison for both.
 */
#include "platform/ventanas/ventanas_sistema.h"

#include <algorithm>

#include "platform/ventanas/anunciador_ventana.h"

namespace zunel {

VentanasSistema::VentanasSistema(std::string pantalla, std::filesystem::path carpeta)
    : pantalla_(std::move(pantalla)), carpeta_(std::move(carpeta)) {}

bool VentanasSistema::ExisteVentana(const std::string& titulo) {
  const auto igual = [&](const std::string& t) { return MismoTitulo(t, titulo); };
  // Titulos gives nullopt when no display answers; the channel then decides.
  if (const auto titulos = pantalla_.Titulos()) {
    if (std::any_of(titulos->begin(), titulos->end(), igual)) return true;
  }
  const auto anunciado = TituloAnunciado(carpeta_);
  return anunciado && igual(*anunciado);
}

}  // namespace zunel
