#pragma once
// A serial line that records what is written and hands back scripted replies at once, one per
// request.
// For the cases a real peer cannot produce on demand: random, truncated, oversized replies.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/linea_serie.h"

namespace zunel::prueba {

class LineaFalsa : public LineaSerie {
 public:
  bool Abrir(const std::string& ruta, const std::string& config) override {
    aperturas.push_back(ruta);
    abierta = !ruta.empty() && LeerConfigSerie(config).has_value() && puedeAbrir;
    return abierta;
  }
  void Cerrar() override {
    ++cierres;
    abierta = false;
  }
  bool EstaAbierta() const override { return abierta; }
  // A reply not taken yet is stale input.
  size_t DescartarEntrada(std::vector<uint8_t>& descartados) override {
    ++descartes;
    const size_t n = disponible.size();
    descartados.insert(descartados.end(), disponible.begin(), disponible.end());
    disponible.clear();
    return n;
  }
  // Each request brings the next scripted reply, whole and at once.
  bool Escribir(std::span<const uint8_t> bytes) override {
    if (!abierta) return false;
    escritos.emplace_back(bytes.begin(), bytes.end());
    if (!respuestas.empty()) {
      disponible.insert(disponible.end(), respuestas.front().begin(), respuestas.front().end());
      respuestas.pop_front();
    }
    return true;
  }
  void LeerDisponible(std::vector<uint8_t>& destino) override {
    destino.insert(destino.end(), disponible.begin(), disponible.end());
    disponible.clear();
  }
  void AlRecibir(std::function<void()> a) override { aviso = std::move(a); }
  ConfigSerie Config() const override { return {}; }

  bool abierta = false;
  bool puedeAbrir = true;
  int cierres = 0;
  int descartes = 0;
  std::vector<std::string> aperturas;
  std::vector<std::vector<uint8_t>> escritos;
  std::deque<std::vector<uint8_t>> respuestas;
  std::vector<uint8_t> disponible;
  std::function<void()> aviso;
};

}  // namespace zunel::prueba
