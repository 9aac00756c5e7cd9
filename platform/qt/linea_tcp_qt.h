#pragma once
// A gateway's TCP connection as a line's byte stream: RTU frames pass through as they are (an
// rtu+tcp:// line), or a LineaModbusTcp frames them (tcp://). The connection is made on the
// event loop and never waited for; a refused or lost one is tried again after growing pauses,
// and one the gateway closed while idle is made again by the next request.

#include <QTcpSocket>
#include <chrono>
#include <optional>

#include "platform/direccion_red.h"
#include "platform/linea_serie.h"
#include "platform/pausas_reconexion.h"
#include "platform/reloj.h"

namespace zunel {

class LineaTcpQt final : public LineaSerie {
 public:
  static constexpr std::chrono::seconds kEsperaConexion{2};
  enum class Conexion { Cerrada, Conectando, Conectada, Inactiva, Caida };

  explicit LineaTcpQt(Reloj& reloj);
  ~LineaTcpQt() override;

  // `ruta` is the gateway's tcp:// or rtu+tcp:// text; `config` is kept for what the line
  // shows (the gateway does the serial timing). Open while connecting: a request written
  // meanwhile goes out once connected.
  bool Abrir(const std::string& ruta, const std::string& config) override;
  void Cerrar() override;
  bool EstaAbierta() const override;
  size_t DescartarEntrada(std::vector<uint8_t>& descartados) override;
  bool Escribir(std::span<const uint8_t> bytes) override;
  void LeerDisponible(std::vector<uint8_t>& destino) override;
  void AlRecibir(std::function<void()> aviso) override { aviso_ = std::move(aviso); }
  ConfigSerie Config() const override { return config_; }
  std::string ErrorApertura() const override;
  TipoLinea Tipo() const override { return direccion_ ? direccion_->tipo : TipoLinea::RtuTcp; }
  void FinTransaccion() override { enCurso_ = false; }
  std::string EstadoTexto() const override;

  Conexion EstadoConexion() const { return estado_; }
  // The last reason the connection failed or ended, in Spanish; empty when none.
  const std::string& UltimaRazon() const { return razon_; }

 private:
  void Conectar();
  void Conectada();
  void Fallo(const std::string& razon);
  void Desconectada();
  void Avisar() {
    if (aviso_) aviso_();
  }

  Reloj& reloj_;
  QTcpSocket socket_;
  std::optional<DireccionRed> direccion_;
  ConfigSerie config_;
  Conexion estado_ = Conexion::Cerrada;
  std::string razon_;
  std::string errorDireccion_;
  std::vector<uint8_t> pendiente_;  // written while connecting
  bool enCurso_ = false;            // a request went out and its transaction has not ended
  PausasReconexion pausas_;
  Reloj::Instante proximoIntento_{};
  Alarma plazo_;      // the connection attempt's deadline
  Alarma reintento_;  // the next attempt after a failure
  std::function<void()> aviso_;
};

}  // namespace zunel
