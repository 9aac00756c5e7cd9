#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "acquisition/tabla_puntos.h"

namespace zunel {

// Module-level state of the data store.
struct EstadoDatos {
  int16_t EstadoConexion = 0;     // 0 while an attempt runs, 1 after a success, -1 after a failure
  bool GrabarEnAccess = false;    // mirror the readings into the live table
  bool ConectandoInicio = false;  // start-up is retrying: no message box
  std::string CadenaConexion;     // of the last attempt; holds the password, never logged

  // Raw values of the previous two passes, parallel to the point table.
  std::array<int16_t, TablaPuntos::kCapacidad> UltimoValor;
  std::array<int16_t, TablaPuntos::kCapacidad> PenultimoValor;
  int16_t DiferenciaMinima = 10;  // tenths; never below 10

  // Lines 1 to 20 are the export file; line 0 only receives the line that drops out.
  std::array<std::string, 21> SafLineas{};

  EstadoDatos() { ReiniciarHistoria(); }
  void ReiniciarHistoria() {
    UltimoValor.fill(kSinLectura);
    PenultimoValor.fill(kSinLectura);
  }
  void ReiniciarLineasSaf() {
    for (size_t i = 1; i < SafLineas.size(); ++i) SafLineas[i].assign(300, ' ');
  }
};

}  // namespace zunel
