#pragma once
// The sensor grid Grilla as a plain model: 500 rows of 4 cells, row 0 and column 0 fixed.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "console/tipos_grilla.h"

namespace zunel {

class Grilla {
 public:
  Grilla();

  // Empties every cell; the row and column counts stay.
  void Vaciar();
  const std::string& Texto(int fila, int columna) const;
  void Fijar(int fila, int columna, std::string texto);
  // Inserts a row at `fila` from a tab-separated text (the first cell is column 0). The rows
  // below move down; the grid keeps its 500 rows, so the last row must be empty: false
  // (nothing changed) when it is not or `fila` is outside 1..499.
  bool InsertarFila(int fila, std::string_view texto);
  int Filas() const { return kFilasGrilla; }

  // Bumped at every change, so a window can tell when to redraw.
  unsigned Version() const { return version_; }

 private:
  std::vector<std::array<std::string, kColumnasGrilla>> celdas_;
  unsigned version_ = 0;
};

}  // namespace zunel
