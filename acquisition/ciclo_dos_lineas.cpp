// The cycle's pass over the points with both lines at once. One thread, the window's: each
// round sends the next request of each line, then reads both replies, which travel on their
// wires meanwhile; window events run only between rounds, when no line awaits a reply, so a
// nested tick's write or a scan's probe always finds its line free.
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "acquisition/ciclo_lectura.h"

namespace zunel {
namespace {

// One line's share of the pass: the point in progress and where its search goes on.
struct Carril {
  int cursor = 0;
  int indice = -1;
  int16_t anterior = 0;
  std::optional<LecturaPunto> lectura;
  MaestroModbus::LecturaPendiente pendiente;
};

}  // namespace

void CicloAdquisicion::RecorrerALaVez(int total, Cuenta& cuenta) {
  auto& tabla = d_.tabla;
  // Each slot is read once, by the first line to reach it holding a point of that line: a
  // configuration save meanwhile may move a slot from one line to the other.
  std::vector<bool> tomado(total > 0 ? total : 0);
  std::array<Carril, 2> carriles;
  auto siguiente = [&](int linea) {
    Carril& c = carriles[linea];
    c.lectura.reset();
    for (; c.cursor < total; ++c.cursor) {
      const int i = c.cursor;
      if (tomado[i]) continue;
      const Lectura& punto = tabla.Lecturas[i];
      const int suya = LineaDePunto(punto);
      if (suya >= 0 && suya != linea) continue;
      tomado[i] = true;
      if (suya < 0) {
        // Needs no line: read at once.
        const int16_t anterior = punto.Valor;
        Terminar(i, -1, anterior, d_.lector.LeerPunto(punto.DirModulo, punto.DirTipo, 1), cuenta);
        continue;
      }
      c.indice = i;
      c.anterior = punto.Valor;
      c.lectura.emplace(d_.lector, punto.DirModulo, punto.DirTipo, 1);
      ++c.cursor;
      return;
    }
  };
  siguiente(0);
  siguiente(1);
  while (!d_.estado.Cerrando && (carriles[0].lectura || carriles[1].lectura)) {
    for (Carril& c : carriles) {
      if (!c.lectura) continue;
      d_.maestro.IniciarLectura(c.lectura->Direccion(), c.lectura->Registro(),
                                c.lectura->Cantidad(), c.pendiente);
    }
    bool usoLinea = false;
    for (int linea = 0; linea < 2; ++linea) {
      Carril& c = carriles[linea];
      if (!c.lectura) continue;
      int32_t valores[2];
      bool rechazada = false;
      const std::span<int32_t> leidos(valores, c.lectura->Agrupada() ? 2 : 1);
      usoLinea |= d_.maestro.TerminarLectura(c.pendiente, leidos, rechazada);
      c.lectura->Recibir(leidos, rechazada);
      if (!c.lectura->Terminada()) continue;
      Terminar(c.indice, linea, c.anterior, c.lectura->Valor(), cuenta);
      siguiente(linea);
    }
    if (usoLinea) d_.ui.ProcesarEventos();
  }
}

}  // namespace zunel
