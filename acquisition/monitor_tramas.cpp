/*
 * Records bus frames in a fixed ring while the monitor is on, and formats single frames as
 * tab-separated text. Activar has to switch it on first, because that call makes the ring and
 * until then Anotar returns at once. Anotar fills the slots in turn and reuses the oldest, so a
 * reference obtained from Ver can show another frame after later notes.
 */
#include "acquisition/monitor_tramas.h"

#include <algorithm>
#include <cstring>

namespace zunel {

std::string TextoVeredicto(Veredicto v, uint8_t codigo) {
  switch (v) {
    case Veredicto::Ninguno:
      return "";
    case Veredicto::Correcta:
      return "correcta";
    case Veredicto::SinRespuesta:
      return "sin respuesta";
    case Veredicto::Crc:
      return "CRC";
    case Veredicto::Cuenta:
      return "cuenta";
    case Veredicto::Corta:
      return "corta";
    case Veredicto::Sobrante:
      return "sobrante";
    case Veredicto::OtroEsclavo:
      return "otro esclavo";
    case Veredicto::OtraFuncion:
      return "otra funcion";
    case Veredicto::Eco:
      return "eco";
    case Veredicto::Excepcion:
      return "excepcion " + std::to_string(codigo);
    case Veredicto::Tardia:
      return "tardia";
  }
  return "";
}

std::string LineaTrama(const Trama& t) {
  return std::to_string(t.ms) + "\t" + std::to_string(t.linea + 1) + "\t" +
         (t.sentido == Sentido::Pedido ? "->" : "<-") + "\t" + std::to_string(t.direccion) + "\t" +
         TextoHex(t.Bytes()) + "\t" + TextoVeredicto(t.veredicto, t.codigo);
}

MonitorTramas::MonitorTramas(Reloj& reloj) : inicio_(reloj.Ahora()) {}

void MonitorTramas::Activar(bool activo) {
  if (activo && !activo_) {
    if (anillo_.empty()) anillo_.resize(kCapacidad);
    // Only the change from off to on empties the ring: switching on twice keeps the capture going,
    // and after switching off the frames can still be read.
    siguiente_ = cantidad_ = 0;
    anotadas_ = 0;
  }
  activo_ = activo;
}

void MonitorTramas::Anotar(Reloj::Instante cuando, int linea, Sentido sentido, int16_t direccion,
                           std::span<const uint8_t> bytes, Veredicto veredicto, uint8_t codigo) {
  if (!activo_) return;
  Trama& t = anillo_[siguiente_];
  t.ms = std::chrono::duration_cast<std::chrono::milliseconds>(cuando - inicio_).count();
  t.linea = static_cast<int8_t>(linea);
  t.sentido = sentido;
  t.veredicto = veredicto;
  t.codigo = codigo;
  t.direccion = direccion;
  t.largo = static_cast<uint16_t>(std::min(bytes.size(), t.bytes.size()));
  // An empty span may carry a null pointer, which memcpy must not be given even for zero bytes.
  if (t.largo) std::memcpy(t.bytes.data(), bytes.data(), t.largo);
  siguiente_ = (siguiente_ + 1) % kCapacidad;
  cantidad_ = std::min(cantidad_ + 1, kCapacidad);
  ++anotadas_;
}

// After 5003 notes siguiente_ is 3, so Ver(0) reads slot 3 and Ver(4999) wraps to slot 2, the
// newest.
const Trama& MonitorTramas::Ver(size_t i) const {
  // The oldest frame sits where the next one goes once the ring is full.
  const size_t primero = cantidad_ < kCapacidad ? 0 : siguiente_;
  return anillo_[(primero + i) % kCapacidad];
}

}  // namespace zunel
