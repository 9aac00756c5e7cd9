#pragma once
// Time comes in from outside: every deadline and every clock reading of the logic goes through
// here. Nothing waits: a wait is a deadline whose action runs on the owner's event loop.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace zunel {

struct FechaHora {
  int anio = 2000, mes = 1, dia = 1;
  int hora = 0, minuto = 0, segundo = 0, milisegundo = 0;

  double SegundosDesdeMedianoche() const {
    return hora * 3600.0 + minuto * 60.0 + segundo + milisegundo / 1000.0;
  }
};

// The system's short date and long time, in the one fixed form every text of the programs uses.
inline std::string TextoFecha(const FechaHora& f) {
  char texto[16];
  std::snprintf(texto, sizeof texto, "%02d-%02d-%04d", f.dia, f.mes, f.anio);
  return texto;
}
inline std::string TextoHora(const FechaHora& f) {
  char texto[16];
  std::snprintf(texto, sizeof texto, "%02d:%02d:%02d", f.hora, f.minuto, f.segundo);
  return texto;
}
inline std::string TextoFechaHora(const FechaHora& f) {
  return TextoFecha(f) + " " + TextoHora(f);
}

class Reloj {
 public:
  using Instante = std::chrono::steady_clock::time_point;
  using IdAlarma = uint64_t;  // 0 names no alarm
  virtual ~Reloj() = default;
  // Monotonic time, for deadlines.
  virtual Instante Ahora() = 0;
  // Local wall-clock time, for stamps and the time of day.
  virtual FechaHora HoraLocal() = 0;
  // Runs `accion` once, on the event loop of the clock's thread, once `cuando` has come; never
  // inside this call. Alarms due at the same time run in the order they were set.
  virtual IdAlarma Programar(Instante cuando, std::function<void()> accion) = 0;
  // An alarm that has run, or 0, is ignored.
  virtual void Cancelar(IdAlarma id) = 0;
};

// Holds one alarm at most: setting another cancels the one before, and so does the end of the
// holder, so no action outlives the object it would touch.
class Alarma {
 public:
  explicit Alarma(Reloj& reloj) : reloj_(reloj) {}
  ~Alarma() { Cancelar(); }
  Alarma(const Alarma&) = delete;
  Alarma& operator=(const Alarma&) = delete;

  void Programar(Reloj::Instante cuando, std::function<void()> accion) {
    Cancelar();
    id_ = reloj_.Programar(cuando, [this, accion = std::move(accion)] {
      id_ = 0;
      accion();
    });
  }
  void Cancelar() {
    if (id_ != 0) reloj_.Cancelar(id_);
    id_ = 0;
  }
  bool Armada() const { return id_ != 0; }

 private:
  Reloj& reloj_;
  Reloj::IdAlarma id_ = 0;
};

}  // namespace zunel
