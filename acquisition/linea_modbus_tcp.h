#pragma once
// Modbus TCP over a gateway's byte stream, behind the same line the RTU master drives: each RTU
// request goes out as an MBAP frame (transaction id, protocol 0, length, unit id = slave) with
// the request's PDU, and each reply comes back as the RTU frame the master judges, its CRC made
// here since Modbus TCP carries none. Only a reply with the request's own transaction id, protocol
// 0 and a sane length gets through; one to an earlier request is reported late and dropped, so a
// late reply can never be taken for the current one.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/linea_serie.h"

namespace zunel {

inline constexpr size_t kCabeceraMbap = 7;  // transaction id, protocol, length, unit id

// The MBAP frame of an RTU request (address, PDU, CRC); none when it is too short to be one.
std::optional<std::vector<uint8_t>> AduDeRtu(uint16_t transaccion, std::span<const uint8_t> rtu);

// One frame cut from the front of the stream.
struct TramaMbap {
  enum class Tipo { Incompleta, Entera, Invalida } tipo = Tipo::Incompleta;
  uint16_t transaccion = 0;
  uint8_t unidad = 0;
  size_t largo = 0;  // bytes of the whole frame, header included (Entera)
};
// What stands at the front of `bytes`. Invalida: a protocol other than 0 or a length no frame
// has; the stream has lost its frames.
TramaMbap CortarMbap(std::span<const uint8_t> bytes);

class LineaModbusTcp final : public LineaSerie {
 public:
  explicit LineaModbusTcp(LineaSerie& flujo);
  ~LineaModbusTcp() override;

  bool Abrir(const std::string& ruta, const std::string& config) override;
  void Cerrar() override;
  bool EstaAbierta() const override { return flujo_.EstaAbierta(); }
  size_t DescartarEntrada(std::vector<uint8_t>& descartados) override;
  bool Escribir(std::span<const uint8_t> bytes) override;
  void LeerDisponible(std::vector<uint8_t>& destino) override;
  void AlRecibir(std::function<void()> aviso) override { flujo_.AlRecibir(std::move(aviso)); }
  ConfigSerie Config() const override { return flujo_.Config(); }
  std::string ErrorApertura() const override { return flujo_.ErrorApertura(); }
  TipoLinea Tipo() const override { return TipoLinea::ModbusTcp; }
  void FinTransaccion() override { flujo_.FinTransaccion(); }
  void AlTardio(AvisoTardio aviso) override { alTardio_ = std::move(aviso); }
  std::string EstadoTexto() const override { return flujo_.EstadoTexto(); }

  uint16_t UltimaTransaccion() const { return transaccion_; }

 private:
  // Moves the stream's bytes into entrada_ and the current request's replies out of it.
  void Cortar(std::vector<uint8_t>& destino);
  void Tardio(uint8_t unidad, std::span<const uint8_t> bytes);

  LineaSerie& flujo_;
  uint16_t transaccion_ = 0;
  bool hayPedido_ = false;
  std::vector<uint8_t> entrada_;
  AvisoTardio alTardio_;
};

}  // namespace zunel
