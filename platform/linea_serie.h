#pragma once
// One serial line, as small as the Modbus master needs it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/config_serie.h"

namespace zunel {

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
  // Hands the bytes to the driver; false when the line is closed or the write failed.
  virtual bool Escribir(std::span<const uint8_t> bytes) = 0;
  // Appends received bytes to `destino` until it holds `total` bytes or `espera` has passed.
  // Returns at once when the line is closed.
  virtual void Leer(std::vector<uint8_t>& destino, size_t total,
                    std::chrono::microseconds espera) = 0;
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
};

}  // namespace zunel
