#pragma once
// A transaction that no exit path leaves open: Confirmar ends it; whatever else leaves the
// scope (a fault's early return, an exception) rolls it back, so the database is never left
// write-locked for the other programs.

#include "platform/base_datos.h"

namespace zunel {

class Transaccion {
 public:
  // Begins one only when `pedir`; Abierta() says whether it began.
  Transaccion(BaseDatos& base, bool pedir)
      : base_(base), abierta_(pedir && base.IniciarTransaccion()) {}
  ~Transaccion() {
    if (!abierta_) return;
    try {
      base_.Deshacer();
    } catch (...) {
      // Nothing more can be done here; the reconnection that follows closes the connection.
    }
  }
  Transaccion(const Transaccion&) = delete;
  Transaccion& operator=(const Transaccion&) = delete;

  bool Abierta() const { return abierta_; }
  // True when there was nothing to commit or the commit held.
  bool Confirmar() {
    if (!abierta_) return true;
    abierta_ = false;
    return base_.Confirmar();
  }
  void Deshacer() {
    if (!abierta_) return;
    abierta_ = false;
    base_.Deshacer();
  }

 private:
  BaseDatos& base_;
  bool abierta_;
};

}  // namespace zunel
