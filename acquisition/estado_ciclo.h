#pragma once

#include <cstdint>

namespace zunel {

// Module-level state of the acquisition cycle; all starts at 0 or false.
struct EstadoCiclo {
  bool CicloEnCurso = false;      // a cycle, or the timer's date post, is running
  bool EscrituraEnCurso = false;  // the write-back queue is running; set by its owner
  bool NoGeneraCRC = false;       // hold the last good value over failures
  int16_t ValorFalsoDesde = 0;    // first simulated address; the date is posted only while non-zero
  int16_t Reconexiones = 0;       // all-failed cycles since start or the last device restart
  int16_t MesRevisado = 0;        // month of the last database size check
  // The program is ending: every loop that lets window events run stops at its next step, and
  // no new transaction starts. Set once, by the ending; never cleared.
  bool Cerrando = false;
};

// Holds a running-flag set for a scope: whatever leaves it (return, fault, exception) clears it,
// so no exit path can leave acquisition or the queue stopped.
class EnCurso {
 public:
  explicit EnCurso(bool& bandera) : bandera_(bandera) { bandera_ = true; }
  ~EnCurso() { bandera_ = false; }
  EnCurso(const EnCurso&) = delete;
  EnCurso& operator=(const EnCurso&) = delete;

 private:
  bool& bandera_;
};

}  // namespace zunel
