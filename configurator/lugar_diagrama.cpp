#include "configurator/lugar_diagrama.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>

namespace zunel {
namespace {

int64_t Cubierto(const Rectangulo& a, const Rectangulo& b) {
  const int64_t ancho = std::min(a.Left + a.Width, b.Left + b.Width) - std::max(a.Left, b.Left);
  const int64_t alto = std::min(a.Top + a.Height, b.Top + b.Height) - std::max(a.Top, b.Top);
  return ancho > 0 && alto > 0 ? ancho * alto : 0;
}

bool Dentro(const Rectangulo& r, const Rectangulo& p) {
  return r.Left >= p.Left && r.Top >= p.Top && r.Left + r.Width <= p.Left + p.Width &&
         r.Top + r.Height <= p.Top + p.Height;
}

// Onto the screen; a window larger than the screen keeps its top left corner on it.
Rectangulo EnPantalla(Rectangulo r, const Rectangulo& p) {
  r.Left = std::max(p.Left, std::min(r.Left, p.Left + p.Width - r.Width));
  r.Top = std::max(p.Top, std::min(r.Top, p.Top + p.Height - r.Height));
  return r;
}

}  // namespace

Rectangulo LugarDiagrama(const Rectangulo& f, const Rectangulo& boton, int ancho, int alto,
                         const Rectangulo& pantalla) {
  const std::array<Rectangulo, 4> junto = {{
      {f.Left + f.Width, f.Top, ancho, alto},
      {f.Left - ancho, f.Top, ancho, alto},
      {f.Left, f.Top + f.Height, ancho, alto},
      {f.Left, f.Top - alto, ancho, alto},
  }};
  for (const Rectangulo& r : junto) {
    if (Dentro(r, pantalla)) return r;
  }
  auto costo = [&](const Rectangulo& r) {
    return std::tuple(Cubierto(r, boton) > 0, Cubierto(r, f));
  };
  Rectangulo mejor = EnPantalla(junto[0], pantalla);
  for (const Rectangulo& r : junto) {
    const Rectangulo movido = EnPantalla(r, pantalla);
    if (costo(movido) < costo(mejor)) mejor = movido;
  }
  // Form1's fields and its button lie top left, so the far corner is worth a try too.
  const Rectangulo esquina = EnPantalla(
      {pantalla.Left + pantalla.Width, pantalla.Top + pantalla.Height, ancho, alto}, pantalla);
  return costo(esquina) < costo(mejor) ? esquina : mejor;
}

}  // namespace zunel
