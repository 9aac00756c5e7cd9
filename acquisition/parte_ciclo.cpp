/*
 * Feeds the lines of one share with read requests until the table is used up. Abrir moves the
 * cursor and opens points, a line collects a request through Siguiente, and the reply comes back
 * to Recibida, which closes the point if its reading is complete, then opens more and wakes the
 * lines. The shares of a cycle have their own cursors but a common set of tomado_ marks.
 */
#include "acquisition/parte_ciclo.h"

#include <algorithm>

#include "acquisition/direccion_modulo.h"

namespace zunel {

CicloAdquisicion::Parte::Parte(CicloAdquisicion& ciclo, std::array<bool, kLineas> lineas,
                               bool unaALaVez)
    : ciclo_(ciclo), lineas_(lineas), unaALaVez_(unaALaVez) {
  // The line is given a raw pointer to this object, which the destructor withdraws; a copy would
  // not be registered, hence the deleted copy operations.
  for (int l = 0; l < kLineas; ++l)
    if (lineas_[l]) ciclo_.d_.maestro.Linea(l).AgregarFuente(this);
}

CicloAdquisicion::Parte::~Parte() {
  for (int l = 0; l < kLineas; ++l)
    if (lineas_[l]) ciclo_.d_.maestro.Linea(l).QuitarFuente(this);
}

bool CicloAdquisicion::Parte::Terminada() const {
  return cursor_ >= ciclo_.total_ && abiertas_.empty();
}

bool CicloAdquisicion::Parte::PuedeIr(const Abierta& a) const {
  if (a.enLinea) return false;
  const auto destino = DestinoDe(a.lectura.Direccion());
  const auto pedido = TramaLectura(destino->esclavo, static_cast<uint16_t>(a.lectura.Registro()),
                                   static_cast<uint16_t>(a.lectura.Cantidad()));
  return ciclo_.d_.maestro.Linea(a.linea).PuedePedir(destino->esclavo, pedido);
}

void CicloAdquisicion::Parte::Abrir() {
  auto& c = ciclo_;
  auto& tabla = c.d_.tabla;
  while (!c.d_.estado.Cerrando && cursor_ < c.total_) {
    // The next point only while every open one must wait for its slave.
    if (enLinea_ > 0 || abiertas_.size() >= kMaximoAbiertas ||
        std::any_of(abiertas_.begin(), abiertas_.end(),
                    [this](const Abierta& a) { return PuedeIr(a); }))
      break;
    const int i = cursor_++;
    // Each slot is read once, by the first share to reach it holding a point of its lines: a
    // configuration save meanwhile may move a slot from one line to another.
    if (c.tomado_[i]) continue;
    const Lectura& punto = tabla.Lecturas[i];
    const int suya = c.LineaDePunto(punto);
    // Skipped without a mark, so that the share owning that line can still take the slot.
    if (suya >= 0 && !lineas_[suya]) continue;
    c.tomado_[i] = true;
    const int16_t anterior = punto.Valor;
    if (suya < 0) {
      LecturaPunto lectura(c.d_.lector, punto.DirModulo, punto.DirTipo, 1);
      c.d_.lector.AvanzarSinLinea(lectura);
      c.Terminar(i, -1, anterior, lectura.Valor(), false);
      continue;
    }
    if (c.Saltar(punto.DirModulo)) {
      // Left out this cycle: exactly a failed read.
      c.Terminar(i, suya, anterior, kSinLectura, false);
      continue;
    }
    abiertas_.push_back(
        {i, suya, anterior, LecturaPunto(c.d_.lector, punto.DirModulo, punto.DirTipo, 1)});
    c.d_.maestro.Linea(suya).Despertar();
  }
  // If Cerrando stops the walk early, cursor_ stays below total_ and the share does not report its
  // end.
  if (Terminada()) c.ParteTerminada();
}

std::optional<Peticion> CicloAdquisicion::Parte::Siguiente(LineaModbus& linea) {
  if (unaALaVez_ && enLinea_ > 0) return std::nullopt;
  for (auto it = abiertas_.begin(); it != abiertas_.end(); ++it) {
    if (it->linea != linea.Numero() || !PuedeIr(*it)) continue;
    it->enLinea = true;
    ++enLinea_;
    // The callback may hold the iterator until the reply comes: list iterators survive insertions
    // and the removal of other points, and this one is erased only in Recibida.
    return ciclo_.d_.lector.PeticionDe(it->lectura, [this, it] { Recibida(it); });
  }
  return std::nullopt;
}

void CicloAdquisicion::Parte::Recibida(std::list<Abierta>::iterator a) {
  a->enLinea = false;
  // The count must drop before Abrir, which opens nothing while a transaction is running. A
  // reading that needs another request stays in the list for Siguiente to offer again.
  --enLinea_;
  if (a->lectura.Terminada()) {
    ciclo_.Terminar(a->indice, a->linea, a->anterior, a->lectura.Valor(), true);
    abiertas_.erase(a);
  }
  Abrir();
  // Wakes all lines of the share, since with unaALaVez_ another line may have been turned away
  // while this transaction ran.
  DespertarLineas();
}

void CicloAdquisicion::Parte::DespertarLineas() {
  for (int l = 0; l < kLineas; ++l)
    if (lineas_[l]) ciclo_.d_.maestro.Linea(l).Despertar();
}

}  // namespace zunel
