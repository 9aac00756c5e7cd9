#pragma once
// pravik's lines: each one a serial device or a gateway, as its setting says at each opening.

#include <array>
#include <memory>

#include "acquisition/linea_conmutada.h"
#include "acquisition/puertos.h"
#include "platform/qt/linea_serie_qt.h"
#include "platform/qt/linea_tcp_qt.h"

namespace zunel {

class LineasPravik {
 public:
  explicit LineasPravik(Reloj& reloj) {
    for (auto& l : lineas_) l = std::make_unique<Una>(reloj);
  }
  Puertos::Lineas Punteros() {
    Puertos::Lineas p{};
    for (int i = 0; i < kLineas; ++i) p[i] = &lineas_[i]->linea;
    return p;
  }

 private:
  struct Una {
    explicit Una(Reloj& reloj) : red(reloj), linea(serie, red) {}
    LineaSerieQt serie;
    LineaTcpQt red;
    LineaConmutada linea;
  };
  std::array<std::unique_ptr<Una>, kLineas> lineas_;
};

}  // namespace zunel
