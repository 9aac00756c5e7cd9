#pragma once
// The write-back queue: parameter values queued in zunelescrituras go into the controllers.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/modbus_maestro.h"
#include "store/contexto_datos.h"

namespace zunel {

class ColaEscritura {
 public:
  // Line time one pass may take: no cycle starts while the queue runs.
  static constexpr std::chrono::seconds kTiempoPorPasada{1};
  // Passes a write that gets no reply is tried in before its row is removed.
  static constexpr int kIntentosEscritura = 4;

  ColaEscritura(ContextoDatos& c, MaestroModbus& maestro)
      : c_(c), maestro_(maestro), vivo_(std::make_shared<bool>(true)) {}
  ~ColaEscritura() { *vivo_ = false; }

  // Starts a pass unless one is running: the queued rows in module and register order, each
  // write going on its line between two of that line's transactions, each row removed once
  // handled, until kTiempoPorPasada is used (at least one row); the rest waits for the next
  // pass. EscrituraEnCurso is set until the pass has ended. Throws nothing: a fault ends the
  // pass, and the flag is clear afterwards.
  void ProcesarEscrituras();

 private:
  struct Fila {
    std::optional<std::string> identidad;  // SQLite's rowid; SQL Server has none
    std::optional<std::string> modulo, memoria, valor;
  };

  template <class Paso>
  void Proteger(Paso&& paso);
  // Handles rows until one waits for its write, or the pass is over.
  void Seguir();
  // The write of the row in hand has ended.
  void Escrita(int32_t eco);
  void Informar(const Fila& f, int32_t eco);
  void TerminarPasada();
  std::vector<Fila> LeerCola();
  bool Quitar(const Fila& f);
  static std::string Clave(const Fila& f);

  ContextoDatos& c_;
  MaestroModbus& maestro_;
  // A write's end that comes after the queue is gone does nothing.
  std::shared_ptr<bool> vivo_;
  std::optional<EnCurso> enCurso_;
  std::vector<Fila> filas_;
  size_t siguiente_ = 0;
  std::map<std::string, int> intentos_;  // passes without a reply, by row
  Reloj::Instante inicio_{};
};

}  // namespace zunel
