/*
 * Turns a point's type into its register code: 1 gives 256, 150 gives 150.
 */
#include "store/contexto_datos.h"

namespace zunel {

int CodigoRegistro(int16_t DirTipo) {
  if (DirTipo >= 100) return DirTipo;
  return DirTipo == 2 ? 1280 : 256;
}

}  // namespace zunel
