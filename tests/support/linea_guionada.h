#pragma once
// A line whose slaves answer on the fake clock: each has registers, a reply delay, and may be
// silent, or deaf while it is still sending a slow reply, as a real controller is. For the
// timing rules that a pty cannot show deterministically.

#include <chrono>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "acquisition/trama_modbus.h"
#include "platform/linea_serie.h"
#include "platform/reloj.h"
#include "tests/support/tramas_prueba.h"

namespace zunel::prueba {

class LineaGuionada : public LineaSerie {
 public:
  using Instante = Reloj::Instante;
  struct Esclavo {
    std::map<uint16_t, int16_t> registros;
    std::chrono::microseconds demora{std::chrono::milliseconds(10)};
    bool mudo = false;
    // The next read of this register is answered this late (once), and the slave hears
    // nothing until that reply has gone out.
    std::map<uint16_t, std::chrono::microseconds> lentaUnaVez;
  };
  struct Pedido {
    Instante cuando;
    Bytes trama;
  };

  explicit LineaGuionada(Reloj& reloj) : reloj_(reloj) {}

  bool Abrir(const std::string& ruta, const std::string&) override {
    ++aperturas;
    abierta = !ruta.empty();
    entrada.clear();
    return abierta;
  }
  void Cerrar() override { abierta = false; }
  bool EstaAbierta() const override { return abierta; }
  size_t DescartarEntrada(std::vector<uint8_t>& descartados) override {
    const size_t n = entrada.size();
    descartados.insert(descartados.end(), entrada.begin(), entrada.end());
    entrada.clear();
    return n;
  }
  bool Escribir(std::span<const uint8_t> bytes) override {
    if (!abierta) return false;
    const Instante ahora = reloj_.Ahora();
    pedidos.push_back({ahora, Bytes(bytes.begin(), bytes.end())});
    Responder(pedidos.back().trama, ahora);
    return true;
  }
  void LeerDisponible(std::vector<uint8_t>& destino) override {
    destino.insert(destino.end(), entrada.begin(), entrada.end());
    entrada.clear();
  }
  void AlRecibir(std::function<void()> a) override { aviso_ = std::move(a); }
  ConfigSerie Config() const override { return {}; }

  // Puts bytes on the line at `cuando`, as a slave or noise would.
  void Entregar(Instante cuando, Bytes bytes) {
    reloj_.Programar(cuando, [this, bytes = std::move(bytes)] {
      if (!abierta) return;
      entrada.insert(entrada.end(), bytes.begin(), bytes.end());
      if (aviso_) aviso_();
    });
  }
  // The requests to one slave, in order.
  std::vector<Pedido> PedidosA(uint8_t esclavo) const {
    std::vector<Pedido> suyos;
    for (const Pedido& p : pedidos)
      if (!p.trama.empty() && p.trama[0] == esclavo) suyos.push_back(p);
    return suyos;
  }

  std::map<uint8_t, Esclavo> esclavos;
  std::vector<Pedido> pedidos;
  Bytes entrada;
  bool abierta = false;
  int aperturas = 0;

 private:
  void Responder(const Bytes& pedido, Instante ahora) {
    auto it = pedido.size() >= 8 ? esclavos.find(pedido[0]) : esclavos.end();
    if (it == esclavos.end()) return;
    Esclavo& e = it->second;
    if (e.mudo || ahora < sordoHasta_[pedido[0]]) return;
    const uint16_t registro = static_cast<uint16_t>(pedido[2] << 8 | pedido[3]);
    const uint16_t cantidad = static_cast<uint16_t>(pedido[4] << 8 | pedido[5]);
    Bytes respuesta;
    if (pedido[1] == kFuncionLeer) {
      respuesta = {pedido[0], kFuncionLeer, static_cast<uint8_t>(2 * cantidad)};
      for (uint16_t r = registro; r < registro + cantidad; ++r) {
        const uint16_t v = static_cast<uint16_t>(e.registros[r]);
        respuesta.push_back(static_cast<uint8_t>(v >> 8));
        respuesta.push_back(static_cast<uint8_t>(v & 0xFF));
      }
    } else if (pedido[1] == kFuncionEscribir && pedido.size() >= 11) {
      e.registros[registro] = static_cast<int16_t>(pedido[7] << 8 | pedido[8]);
      respuesta.assign(pedido.begin(), pedido.begin() + 6);
    } else {
      return;
    }
    auto demora = e.demora;
    if (auto lenta = e.lentaUnaVez.find(registro);
        pedido[1] == kFuncionLeer && lenta != e.lentaUnaVez.end()) {
      demora = lenta->second;
      e.lentaUnaVez.erase(lenta);
      sordoHasta_[pedido[0]] = ahora + demora;
    }
    Entregar(ahora + demora, ConCrc(respuesta));
  }

  Reloj& reloj_;
  std::function<void()> aviso_;
  std::map<uint8_t, Instante> sordoHasta_;
};

}  // namespace zunel::prueba
