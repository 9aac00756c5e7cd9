#pragma once
// The line a program fits for each of its lines: the setting decides, at each opening, whether
// it is a serial device, a gateway that passes RTU frames (rtu+tcp://) or one that speaks
// Modbus TCP (tcp://).

#include "acquisition/linea_modbus_tcp.h"
#include "platform/linea_serie.h"

namespace zunel {

class LineaConmutada final : public LineaSerie {
 public:
  // `red` is the gateway's byte stream, for both kinds of gateway.
  LineaConmutada(LineaSerie& serie, LineaSerie& red);
  ~LineaConmutada() override;

  bool Abrir(const std::string& ruta, const std::string& config) override;
  void Cerrar() override { activa_->Cerrar(); }
  bool EstaAbierta() const override { return activa_->EstaAbierta(); }
  size_t DescartarEntrada(std::vector<uint8_t>& descartados) override {
    return activa_->DescartarEntrada(descartados);
  }
  bool Escribir(std::span<const uint8_t> bytes) override { return activa_->Escribir(bytes); }
  void LeerDisponible(std::vector<uint8_t>& destino) override { activa_->LeerDisponible(destino); }
  void AlRecibir(std::function<void()> aviso) override;
  ConfigSerie Config() const override { return activa_->Config(); }
  std::string ErrorApertura() const override { return activa_->ErrorApertura(); }
  bool ActivarRs485(std::string& razon) override { return activa_->ActivarRs485(razon); }
  TipoLinea Tipo() const override { return activa_->Tipo(); }
  void FinTransaccion() override { activa_->FinTransaccion(); }
  void AlTardio(AvisoTardio aviso) override;
  std::string EstadoTexto() const override { return activa_->EstadoTexto(); }

 private:
  void Activar(LineaSerie& linea);

  LineaSerie& serie_;
  LineaSerie& red_;
  LineaModbusTcp modbusTcp_;
  LineaSerie* activa_;
  std::function<void()> aviso_;
  AvisoTardio tardio_;
};

}  // namespace zunel
