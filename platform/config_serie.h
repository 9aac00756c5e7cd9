#pragma once
// The settings text of a serial line, "baud,parity,data,stop" as in "9600,N,8,1".

#include <optional>
#include <string_view>

namespace zunel {

enum class Paridad { Ninguna, Par, Impar, Marca, Espacio };

struct ConfigSerie {
  int baudios = 9600;
  Paridad paridad = Paridad::Ninguna;
  int bitsDatos = 8;
  int bitsParada = 1;  // 1 or 2; 15 stands for one and a half

  // Line time of one character: start bit, data bits, parity, stop bits.
  int BitsPorCaracter() const;
};

// nullopt when the text cannot be applied to a line.
std::optional<ConfigSerie> LeerConfigSerie(std::string_view texto);

}  // namespace zunel
