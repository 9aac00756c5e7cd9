/*
 * Reads the monotonic clock for deadlines and breaks the wall clock down into local date and time.
 */
#include "platform/reloj_sistema.h"

#include <ctime>

namespace zunel {

Reloj::Instante AhoraSistema() {
  return std::chrono::steady_clock::now();
}

FechaHora HoraLocalSistema() {
  using namespace std::chrono;
  auto ahora = system_clock::now();
  std::time_t t = system_clock::to_time_t(ahora);
  std::tm local{};
  localtime_r(&t, &local);
  FechaHora f;
  // tm counts years from 1900 and months from 0: 124 and 0 give 2024 and 1.
  f.anio = local.tm_year + 1900;
  f.mes = local.tm_mon + 1;
  f.dia = local.tm_mday;
  f.hora = local.tm_hour;
  f.minuto = local.tm_min;
  f.segundo = local.tm_sec;
  f.milisegundo =
      static_cast<int>(duration_cast<milliseconds>(ahora.time_since_epoch()).count() % 1000);
  return f;
}

}  // namespace zunel
