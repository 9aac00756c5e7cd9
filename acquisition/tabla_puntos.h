#pragma once
// The point table and the scale table of the acquisition cycle.

#include <array>
#include <cstdint>
#include <string>

namespace zunel {

constexpr int16_t kSinLectura = -555;

struct Lectura {
  int16_t DirModulo = 0;  // up to 250: slave on line 0; above: slave DirModulo - 250 on line 1
  int16_t DirTipo = 0;
  int16_t Valor = 0;         // scaled, tenths for temperatures; kSinLectura when there is none
  int16_t Errores = 0;       // consecutive failed readings
  std::string NombreModulo;  // only used to find the point's scale
};

struct TablaPuntos {
  static constexpr int kCapacidad = 1201;
  // Slots beyond NumLecturas keep whatever they last held.
  std::array<Lectura, kCapacidad> Lecturas{};
  int16_t NumLecturas = 0;
};

struct Escala {
  std::string EscalaNombre;
  float EscalaFactor = 0;
  float EscalaMaximo = 0;  // in the same tenths as Valor
};

struct TablaEscalas {
  static constexpr int kCapacidad = 21;
  std::array<Escala, kCapacidad> Escalas{};
  int16_t UltimaEscala = -1;  // last index loaded
};

// The points of the export file (filled from zunelsaf.ini).
struct ListaSaf {
  static constexpr int kCapacidad = 101;
  std::array<int16_t, kCapacidad> SafPunto{};   // 0-based index into the point table
  std::array<int16_t, kCapacidad> SafEstado{};  // 1: exported as an on/off state
  int16_t SafUltimo = -1;                       // index of the last entry loaded
};

}  // namespace zunel
