/*
 * Declares a LineaSerie on top of a QSerialPort, which itself holds the open or closed state; the
 * settings, the last opening failure and the owner's callback are kept beside it.
 */
#pragma once

#include <QSerialPort>

#include "platform/linea_serie.h"

namespace zunel {

// A serial line on QSerialPort: real ports and ptys alike.
class LineaSerieQt final : public LineaSerie {
 public:
  LineaSerieQt();
  ~LineaSerieQt() override;
  bool Abrir(const std::string& ruta, const std::string& config) override;
  void Cerrar() override;
  bool EstaAbierta() const override;
  size_t DescartarEntrada(std::vector<uint8_t>& descartados) override;
  bool Escribir(std::span<const uint8_t> bytes) override;
  void LeerDisponible(std::vector<uint8_t>& destino) override;
  void AlRecibir(std::function<void()> aviso) override { aviso_ = std::move(aviso); }
  ConfigSerie Config() const override;
  std::string ErrorApertura() const override { return errorApertura_; }
  bool ActivarRs485(std::string& razon) override;

 private:
  // Closes the port on errors that mean a lost device and clears the error, so that it is acted on
  // once.
  void VerificarError();

  QSerialPort puerto_;
  ConfigSerie config_;
  std::string errorApertura_;
  std::function<void()> aviso_;
};

}  // namespace zunel
