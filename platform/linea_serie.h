#pragma once
// One serial line, as small as the Modbus master needs it. Nothing here waits: received bytes are
// announced on the event loop and taken as they are.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/config_serie.h"

namespace zunel {

// What carries a line's frames: a serial device, or a gateway reached over TCP that speaks
// Modbus TCP or passes the RTU frames through.
enum class TipoLinea { Serie, ModbusTcp, RtuTcp };

class LineaSerie {
 public:
  virtual ~LineaSerie() = default;
  // Closes the line, then opens `ruta` with `config`. A settings text that cannot be applied
  // (see LeerConfigSerie) leaves the line closed. The result is EstaAbierta().
  virtual bool Abrir(const std::string& ruta, const std::string& config) = 0;
  virtual void Cerrar() = 0;
  // False also once the device has gone away under an open line.
  virtual bool EstaAbierta() const = 0;
  // Drops every received byte not read yet, the kernel's and our own; appends them to
  // `descartados` and returns how many there were.
  virtual size_t DescartarEntrada(std::vector<uint8_t>& descartados) = 0;
  // Hands the bytes to the driver without waiting for the wire; false when the line is closed
  // or the write failed.
  virtual bool Escribir(std::span<const uint8_t> bytes) = 0;
  // Appends every received byte not read yet to `destino`; returns at once.
  virtual void LeerDisponible(std::vector<uint8_t>& destino) = 0;
  // `aviso` runs on the event loop whenever bytes have arrived, or the device has gone away; it
  // replaces the one before, and an empty one stops the calls.
  virtual void AlRecibir(std::function<void()> aviso) = 0;
  // The applied settings while open; the defaults otherwise.
  virtual ConfigSerie Config() const = 0;
  // Why the last Abrir failed, in the system's words; empty after a good one.
  virtual std::string ErrorApertura() const { return {}; }
  // Lets the adapter drive the RS-485 transmitter from RTS, on the open line. False with the
  // system's reason in `razon` where the device refuses.
  virtual bool ActivarRs485(std::string& razon) {
    razon = "la linea no tiene modo RS-485";
    return false;
  }

  virtual TipoLinea Tipo() const { return TipoLinea::Serie; }
  // Tells the line that the transaction it carried has ended, so that a connection closed now
  // is an idle one.
  virtual void FinTransaccion() {}
  // Where the line tells replies apart by themselves (Modbus TCP's transaction id), it drops
  // those to earlier requests and reports them here with their slave (0 for bytes that are no
  // frame); on the event loop.
  using AvisoTardio = std::function<void(uint8_t esclavo, std::span<const uint8_t> bytes)>;
  virtual void AlTardio(AvisoTardio aviso) { (void)aviso; }
  // The state that the diagnostics show, in Spanish.
  virtual std::string EstadoTexto() const { return EstaAbierta() ? "Abierta" : "Cerrada"; }
};

inline bool EsLineaDeRed(TipoLinea t) {
  return t != TipoLinea::Serie;
}

}  // namespace zunel
