#include "store/contexto_datos.h"

#include <cstdio>

namespace zunel {

int CodigoRegistro(int16_t DirTipo) {
  if (DirTipo >= 100) return DirTipo;
  return DirTipo == 2 ? 1280 : 256;
}

std::string TextoFechaHora(const FechaHora& f) {
  char texto[32];
  std::snprintf(texto, sizeof texto, "%02d-%02d-%04d %02d:%02d:%02d", f.dia, f.mes, f.anio, f.hora,
                f.minuto, f.segundo);
  return texto;
}

}  // namespace zunel
