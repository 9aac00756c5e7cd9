#pragma once
// The export file saf.dat: the last 20 snapshots of the export points.

#include <string>

#include "store/contexto_datos.h"

namespace zunel {

class ArchivoSaf {
 public:
  explicit ArchivoSaf(ContextoDatos& c) : c_(c) {}

  // False on a fault (the file cannot be written, an entry names no point).
  virtual ~ArchivoSaf() = default;
  virtual bool GenerarArchivoSaf();

  // One field: an on/off state from the bit of value 256, or the value in units with two
  // decimals, a minus sign in front or a blank behind.
  static std::string Campo(int16_t valor, bool estado, char separador = '.');

  char SeparadorDecimal = '.';

 private:
  ContextoDatos& c_;
};

}  // namespace zunel
