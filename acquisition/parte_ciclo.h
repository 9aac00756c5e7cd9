#pragma once
// One share of a cycle's pass: the points that some lines carry, in table order. A free line asks
// its share for the next request; a point whose slave may not be asked yet waits while the share
// serves the points after it.

#include <array>
#include <list>
#include <optional>

#include "acquisition/ciclo_lectura.h"
#include "acquisition/linea_modbus.h"

namespace zunel {

class CicloAdquisicion::Parte final : public FuenteLinea {
 public:
  // Points read at once while every open one waits for its slave.
  static constexpr size_t kMaximoAbiertas = 8;

  // `unaALaVez`: one transaction at a time, whatever line it is on.
  Parte(CicloAdquisicion& ciclo, std::array<bool, kLineas> lineas, bool unaALaVez);
  ~Parte() override;
  Parte(const Parte&) = delete;
  Parte& operator=(const Parte&) = delete;

  // Takes the next points of the table, reading at once those that need no line.
  void Abrir();
  bool Terminada() const;
  std::optional<Peticion> Siguiente(LineaModbus& linea) override;

 private:
  struct Abierta {
    int indice;
    int linea;
    int16_t anterior;
    LecturaPunto lectura;
    bool enLinea = false;
  };
  bool PuedeIr(const Abierta& a) const;
  void Recibida(std::list<Abierta>::iterator a);
  void DespertarLineas();

  CicloAdquisicion& ciclo_;
  std::array<bool, kLineas> lineas_;
  bool unaALaVez_;
  int cursor_ = 0;
  std::list<Abierta> abiertas_;
  int enLinea_ = 0;
};

}  // namespace zunel
