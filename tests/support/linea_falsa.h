#pragma once
// A serial line that records what is written and hands back scripted replies at once.
// For the cases a real peer cannot produce on demand: random, truncated, oversized replies.

#include <deque>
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
  // The unread rest of an oversized reply is stale input.
  size_t DescartarEntrada(std::vector<uint8_t>& descartados) override {
    ++descartes;
    if (leidos == 0) return 0;
    const auto& resto = respuestas.front();
    const size_t n = resto.size() - leidos;
    descartados.insert(descartados.end(), resto.begin() + leidos, resto.end());
    respuestas.pop_front();
    leidos = 0;
    return n;
  }
  bool Escribir(std::span<const uint8_t> bytes) override {
    if (!abierta) return false;
    escritos.emplace_back(bytes.begin(), bytes.end());
    return true;
  }
  void Leer(std::vector<uint8_t>& destino, size_t total, std::chrono::microseconds) override {
    while (destino.size() < total && !respuestas.empty()) {
      auto& r = respuestas.front();
      size_t n = std::min(total - destino.size(), r.size() - leidos);
      destino.insert(destino.end(), r.begin() + leidos, r.begin() + leidos + n);
      leidos += n;
      if (leidos == r.size()) {
        respuestas.pop_front();
        leidos = 0;
        break;  // one reply per transaction
      }
    }
  }
  ConfigSerie Config() const override { return {}; }

  bool abierta = false;
  bool puedeAbrir = true;
  int cierres = 0;
  int descartes = 0;
  std::vector<std::string> aperturas;
  std::vector<std::vector<uint8_t>> escritos;
  std::deque<std::vector<uint8_t>> respuestas;

 private:
  size_t leidos = 0;
};

}  // namespace zunel::prueba
