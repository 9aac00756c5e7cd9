/*
 * Turns a serial line's settings text into a ConfigSerie and counts the bits of one character.
 * LeerConfigSerie checks the fields from left to right and stops at the first bad one, so a caller
 * gets a complete configuration or none.
 */
#include "platform/config_serie.h"

#include <string>
#include <vector>

#include "platform/textos.h"

namespace zunel {
namespace {

std::optional<int> Entero(const std::string& t) {
  // Nine digits reach at most 999999999, which fits an int, so the sum below cannot overflow.
  // Signs and inner blanks are refused as non-digits.
  if (t.empty() || t.size() > 9) return std::nullopt;
  int n = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

}  // namespace

int ConfigSerie::BitsPorCaracter() const {
  int paridadBits = paridad == Paridad::Ninguna ? 0 : 1;
  // One and a half stop bits round up to 2: "9600,E,8,1.5" gives 1 + 8 + 1 + 2 = 12, and
  // "9600,N,8,1" gives 10.
  int parada = bitsParada == 15 ? 2 : bitsParada;
  return 1 + bitsDatos + paridadBits + parada;
}

std::optional<ConfigSerie> LeerConfigSerie(std::string_view texto) {
  std::vector<std::string> campos;
  for (const auto& campo : Partir(texto, ',')) campos.emplace_back(Recortar(campo));
  if (campos.size() != 4) return std::nullopt;

  ConfigSerie c;
  auto baudios = Entero(campos[0]);
  if (!baudios || *baudios < 50 || *baudios > 4000000) return std::nullopt;
  c.baudios = *baudios;

  if (campos[1].size() != 1) return std::nullopt;
  switch (campos[1][0]) {
    case 'N':
    case 'n':
      c.paridad = Paridad::Ninguna;
      break;
    case 'E':
    case 'e':
      c.paridad = Paridad::Par;
      break;
    case 'O':
    case 'o':
      c.paridad = Paridad::Impar;
      break;
    case 'M':
    case 'm':
      c.paridad = Paridad::Marca;
      break;
    case 'S':
    case 's':
      c.paridad = Paridad::Espacio;
      break;
    default:
      return std::nullopt;
  }

  auto datos = Entero(campos[2]);
  if (!datos || *datos < 5 || *datos > 8) return std::nullopt;
  c.bitsDatos = *datos;

  // Compared as text, so "1.0" or "01" is refused.
  if (campos[3] == "1")
    c.bitsParada = 1;
  else if (campos[3] == "1.5")
    c.bitsParada = 15;
  else if (campos[3] == "2")
    c.bitsParada = 2;
  else
    return std::nullopt;
  return c;
}

}  // namespace zunel
