#pragma once
// The write-back queue: parameter values queued in zunelescrituras go into the controllers.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/modbus_maestro.h"
#include "store/contexto_datos.h"

namespace zunel {

class ColaEscritura {
 public:
  // Line time one pass may take: the acquisition cycle waits while the queue runs.
  static constexpr std::chrono::seconds kTiempoPorPasada{1};

  ColaEscritura(ContextoDatos& c, MaestroModbus& maestro) : c_(c), maestro_(maestro) {}

  // Handles the queued rows in module and register order, each one removed once handled, until
  // kTiempoPorPasada is used (at least one row); the rest waits for the next pass. Throws
  // nothing: a fault ends the pass, and the flag EscrituraEnCurso is always clear afterwards.
  void ProcesarEscrituras();

 private:
  struct Fila {
    std::optional<std::string> identidad;  // SQLite's rowid; SQL Server has none
    std::optional<std::string> modulo, memoria, valor;
  };

  void Pasada();
  std::vector<Fila> LeerCola();
  void Atender(const Fila& f, std::vector<uint8_t>& respuesta);
  bool Quitar(const Fila& f);

  ContextoDatos& c_;
  MaestroModbus& maestro_;
};

}  // namespace zunel
