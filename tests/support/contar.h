#pragma once

#include <string>

namespace zunel::prueba {

// How often `buscado` stands in `texto` (an event log, say).
inline int Contar(const std::string& texto, const std::string& buscado) {
  int n = 0;
  for (size_t p = texto.find(buscado); p != std::string::npos; p = texto.find(buscado, p + 1)) ++n;
  return n;
}

}  // namespace zunel::prueba
