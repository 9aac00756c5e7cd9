#include "console/escalas.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/numeros.h"

namespace zunel {
namespace {

constexpr int kMaxLineas = 1000;

bool EsBlanco(char c) {
  return c == ' ' || c == '\t';
}

std::string_view Recortar(std::string_view t) {
  while (!t.empty() && EsBlanco(t.front())) t.remove_prefix(1);
  while (!t.empty() && EsBlanco(t.back())) t.remove_suffix(1);
  return t;
}

// The first four comma-separated fields; nullopt when the line has fewer.
std::optional<std::array<std::string_view, 4>> Campos(std::string_view linea) {
  std::array<std::string_view, 4> campos;
  for (size_t k = 0; k < 3; ++k) {
    size_t coma = linea.find(',');
    if (coma == std::string_view::npos) return std::nullopt;
    campos[k] = linea.substr(0, coma);
    linea.remove_prefix(coma + 1);
  }
  campos[3] = linea.substr(0, linea.find(','));
  return campos;
}

// A double outside float's range does not convert to float with defined behaviour.
float AFloat(double v) {
  return static_cast<float>(
      std::clamp(v, -static_cast<double>(FLT_MAX), static_cast<double>(FLT_MAX)));
}

}  // namespace

std::vector<int> CargarEscalas(const std::filesystem::path& carpeta, TablaEscalas& tabla) {
  tabla = TablaEscalas{};
  std::vector<int> rechazadas;
  std::ifstream archivo(carpeta / kArchivoEscalas, std::ios::binary);
  std::string linea;
  for (int leidas = 0; leidas < kMaxLineas && std::getline(archivo, linea); ++leidas) {
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    std::string_view texto = Recortar(linea);
    if (texto.empty()) continue;
    auto campos = Campos(texto);
    if (!campos || tabla.UltimaEscala + 1 >= TablaEscalas::kCapacidad) return rechazadas;
    // A factor of 0 would read every point of the name as 0.0: such a line scales nothing.
    if (!EmpiezaConNumero((*campos)[1])) {
      rechazadas.push_back(leidas + 1);
      continue;
    }
    Escala& escala = tabla.Escalas[++tabla.UltimaEscala];
    escala.EscalaNombre = std::string((*campos)[0]);
    escala.EscalaFactor = AFloat(NumeroInicial((*campos)[1]));
    escala.EscalaMaximo = AFloat(10 * NumeroInicial((*campos)[3]));
  }
  return rechazadas;
}

}  // namespace zunel
