#pragma once
// Time comes in from outside: every wait and every clock reading of the logic goes through here.

#include <chrono>
#include <cstdio>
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
  virtual ~Reloj() = default;
  // Monotonic time, for deadlines.
  virtual Instante Ahora() = 0;
  // Local wall-clock time, for stamps and the time of day.
  virtual FechaHora HoraLocal() = 0;
  // Blocking wait; no window events run meanwhile.
  virtual void Dormir(std::chrono::microseconds duracion) = 0;
};

}  // namespace zunel
