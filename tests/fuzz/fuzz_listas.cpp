// The point list files of the program folder: escalas.txt and zunelsaf.ini. The first input
// byte picks the file, the rest is its content.

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "console/escalas.h"
#include "console/lista_saf.h"
#include "tests/fuzz/comprobar.h"
#include "tests/support/carpeta_temporal.h"

namespace {

// One program folder for the whole run, removed at exit.
const std::filesystem::path& Carpeta() {
  static const zunel::prueba::CarpetaTemporal carpeta;
  return carpeta.Ruta();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t largo) {
  using namespace zunel;
  // An empty input has no selector byte, and largo - 1 below would wrap around to a huge length.
  if (largo == 0) return 0;
  // Only the lowest bit counts: 0x61 picks the scales, 0x62 the other list.
  const bool escalas = bytes[0] & 1;
  const std::string contenido(reinterpret_cast<const char*>(bytes) + 1, largo - 1);
  // The temporary stream closes at the end of this statement, so the content is on file before the
  // loader opens it; opening truncates what an earlier input left.
  std::ofstream(Carpeta() / (escalas ? kArchivoEscalas : kArchivoSaf), std::ios::binary)
      << contenido;
  if (escalas) {
    TablaEscalas tabla;
    CargarEscalas(Carpeta(), tabla);
    // The last index is -1 for an empty table. This check comes first because the loop below
    // indexes the array up to it.
    COMPROBAR(tabla.UltimaEscala >= -1 && tabla.UltimaEscala < TablaEscalas::kCapacidad, "%d",
              tabla.UltimaEscala);
    for (int i = 0; i <= tabla.UltimaEscala; ++i) {
      const Escala& e = tabla.Escalas[i];
      COMPROBAR(std::isfinite(e.EscalaFactor) && std::isfinite(e.EscalaMaximo),
                "scale %d is not a finite number", i);
      COMPROBAR(e.EscalaNombre.find_first_of(",\n") == std::string::npos,
                "scale %d's name holds a separator", i);
    }
    return 0;
  }
  ListaSaf lista;
  CargarListaSaf(Carpeta(), lista);
  COMPROBAR(lista.SafUltimo >= -1 && lista.SafUltimo < ListaSaf::kCapacidad, "%d", lista.SafUltimo);
  for (int i = 0; i <= lista.SafUltimo; ++i) {
    // Each entry must be a valid index into a table of TablaPuntos::kCapacidad points, so -1 fails
    // too.
    COMPROBAR(lista.SafPunto[i] >= 0 && lista.SafPunto[i] < TablaPuntos::kCapacidad,
              "entry %d names point %d", i, lista.SafPunto[i]);
    COMPROBAR(lista.SafEstado[i] == 0 || lista.SafEstado[i] == 1, "entry %d state %d", i,
              lista.SafEstado[i]);
  }
  return 0;
}
