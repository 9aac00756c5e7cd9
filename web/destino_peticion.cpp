/*
 * Normalises a page path and escapes the bytes a request line cannot hold.
 */
#include "web/destino_peticion.h"

#include <algorithm>

namespace zunel {

std::string DestinoPeticion(std::string_view pagina) {
  std::string ruta(pagina);
  // Must come before the prefix loop, which only recognises "./".
  std::replace(ruta.begin(), ruta.end(), '\\', '/');
  while (ruta.starts_with("./")) ruta.erase(0, 2);
  if (ruta == ".") ruta.clear();
  if (!ruta.starts_with('/')) ruta = "/" + ruta;

  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string destino;
  for (char c : ruta) {
    auto b = static_cast<unsigned char>(c);
    // A byte 0xE9 becomes "%E9"; an existing "%" passes unchanged.
    if (b <= 0x20 || b >= 0x7F) {
      destino += '%';
      destino += kHex[b >> 4];
      destino += kHex[b & 0x0F];
    } else {
      destino += c;
    }
  }
  return destino;
}

}  // namespace zunel
