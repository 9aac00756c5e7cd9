/*
 * Converts point type codes to the grid's texts and back, and builds a grid row as text.
 */
#include "console/tipos_grilla.h"

#include "platform/numeros.h"

namespace zunel {

std::string TextoTipo(int16_t DirTipo) {
  switch (DirTipo) {
    case 0:
      return "Desconocido";
    case 1:
      return "Analogo";
    case 2:
      return "Digital";
    case 3:
      return "Analogo sin CRC";
    default:
      // A code without a name is shown as its number.
      return std::to_string(DirTipo);
  }
}

std::optional<int16_t> CodigoTipo(std::string_view texto) {
  if (texto.empty() || texto == "Ninguno") return std::nullopt;
  if (texto == "Analogo") return 1;
  if (texto == "Digital") return 2;
  if (texto == "Analogo sin CRC") return 3;
  // "7" gives back 7, while "Desconocido" and "Estado Analogo" hold no number and give 0.
  return RedondearInt16(NumeroInicial(texto)).value_or(0);
}

std::string TextoFilaGrilla(int16_t DirModulo, std::string_view textoTipo, int16_t Valor) {
  std::string fila = "\t" + std::to_string(DirModulo) + "\t";
  fila += textoTipo;
  // Module 12, "Analogo" and 235 give "\t12\tAnalogo\t235".
  fila += "\t" + std::to_string(Valor);
  return fila;
}

}  // namespace zunel
