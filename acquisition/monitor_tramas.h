#pragma once
// The frame monitor: while it is on, the last frames of both lines in a ring.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/reloj.h"
#include "platform/textos.h"

namespace zunel {

enum class Sentido : uint8_t { Pedido, Respuesta };

// What a received frame turned out to be.
enum class Veredicto : uint8_t {
  Ninguno,  // a request
  Correcta,
  SinRespuesta,
  Crc,
  Cuenta,
  Corta,
  Sobrante,
  OtroEsclavo,
  OtraFuncion,
  Eco,
  Excepcion,
  Tardia,  // found waiting before a request: the late reply to an earlier one
};

struct Trama {
  int64_t ms = 0;  // since the monitor was made
  int8_t linea = 0;
  Sentido sentido = Sentido::Pedido;
  Veredicto veredicto = Veredicto::Ninguno;
  uint8_t codigo = 0;     // of an exception
  int16_t direccion = 0;  // the configured module address the frame belongs to
  uint16_t largo = 0;     // bytes held; a longer frame keeps its first ones
  std::array<uint8_t, 256> bytes{};

  std::span<const uint8_t> Bytes() const { return {bytes.data(), largo}; }
};

// "correcta", "CRC", "corta", "otro esclavo", "excepcion 4", "tardia", ...
std::string TextoVeredicto(Veredicto v, uint8_t codigo);
// Whether the frame passes a filter by module address; 0 passes all.
inline bool DelModulo(const Trama& t, int filtro) {
  return filtro == 0 || t.direccion == filtro;
}
// One line of the saved file: ms, line (1 or 2), direction, module, hex bytes, verdict.
std::string LineaTrama(const Trama& t);

class MonitorTramas {
 public:
  static constexpr size_t kCapacidad = 5000;

  explicit MonitorTramas(Reloj& reloj);

  // Off costs nothing; switching on starts an empty ring.
  void Activar(bool activo);
  bool Activo() const { return activo_; }

  void Anotar(Reloj::Instante cuando, int linea, Sentido sentido, int16_t direccion,
              std::span<const uint8_t> bytes, Veredicto veredicto, uint8_t codigo = 0);

  size_t Cantidad() const { return cantidad_; }
  // The i-th oldest frame still held, 0 <= i < Cantidad().
  const Trama& Ver(size_t i) const;
  // Counts every frame noted since switched on, also those the ring no longer holds.
  uint64_t Anotadas() const { return anotadas_; }

 private:
  Reloj::Instante inicio_;
  bool activo_ = false;
  std::vector<Trama> anillo_;  // made when first switched on
  size_t siguiente_ = 0, cantidad_ = 0;
  uint64_t anotadas_ = 0;
};

}  // namespace zunel
