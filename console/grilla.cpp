/*
 * Keeps the cells in a fixed number of rows under a heading row that no edit can touch. Reads
 * outside the grid give an empty text, writes there are ignored, and each change made raises the
 * version.
 */
#include "console/grilla.h"

namespace zunel {

Grilla::Grilla() : celdas_(kFilasGrilla) {
  for (int c = 0; c < kColumnasGrilla; ++c) celdas_[0][c] = std::string(kEncabezadosGrilla[c]);
}

void Grilla::Vaciar() {
  for (int f = 1; f < kFilasGrilla; ++f) celdas_[f].fill(std::string());
  ++version_;
}

const std::string& Grilla::Texto(int fila, int columna) const {
  static const std::string vacio;
  if (fila < 0 || fila >= kFilasGrilla || columna < 0 || columna >= kColumnasGrilla) return vacio;
  return celdas_[fila][columna];
}

void Grilla::Fijar(int fila, int columna, std::string texto) {
  if (fila < 1 || fila >= kFilasGrilla || columna < 0 || columna >= kColumnasGrilla) return;
  celdas_[fila][columna] = std::move(texto);
  ++version_;
}

bool Grilla::InsertarFila(int fila, std::string_view texto) {
  if (fila < 1 || fila >= kFilasGrilla) return false;
  // The last row is dropped to make room, so it must hold nothing.
  for (const auto& celda : celdas_.back())
    if (!celda.empty()) return false;
  celdas_.pop_back();
  std::array<std::string, kColumnasGrilla> nueva{};
  size_t inicio = 0;
  // Cells without a field stay empty and surplus fields are dropped: two fields fill columns 0 and
  // 1 only.
  for (int c = 0; c < kColumnasGrilla; ++c) {
    size_t tab = texto.find('\t', inicio);
    nueva[c] =
        std::string(texto.substr(inicio, tab == std::string_view::npos ? tab : tab - inicio));
    if (tab == std::string_view::npos) break;
    inicio = tab + 1;
  }
  celdas_.insert(celdas_.begin() + fila, std::move(nueva));
  ++version_;
  return true;
}

}  // namespace zunel
