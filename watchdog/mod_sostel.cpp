#include "watchdog/mod_sostel.h"

#include <exception>

#include "platform/ventanas/anunciador_ventana.h"

namespace zunel {

ModSostel::ModSostel(Ventanas& ventanas, Procesos& procesos, Reloj& reloj,
                     std::filesystem::path carpeta, std::chrono::seconds limiteCiclo)
    : ventanas_(ventanas),
      procesos_(procesos),
      reloj_(reloj),
      carpeta_(std::move(carpeta)),
      programa_(carpeta_ / kProgramaZunel),
      limiteCiclo_(limiteCiclo) {}

bool ModSostel::TerminarSiColgado() {
  const auto canal = LeerCanal(carpeta_);
  if (!canal || canal->lectura != EstadoLectura::Leyendo || canal->pid <= 0) return false;
  const auto sinCiclo = reloj_.Ahora() - canal->ultimoCiclo;
  if (sinCiclo <= limiteCiclo_) return false;
  colgado_ =
      PravikColgado{canal->pid, std::chrono::duration_cast<std::chrono::seconds>(sinCiclo), false};
  colgado_->terminado = procesos_.TerminarProceso(canal->pid, kGraciaTermino);
  return true;
}

ResultadoCheck ModSostel::CheckZunel() {
  colgado_.reset();
  // A step that fails counts as its negative answer and the check goes on: a lookup that cannot
  // answer leads to a start, which a running pravik refuses, and never to a missed restart.
  bool colgado = false;
  try {
    colgado = TerminarSiColgado();
  } catch (const std::exception&) {
  }
  // The window of a pravik just ended may linger a moment on the display: it is not looked up.
  bool hallada = false;
  if (!colgado) {
    try {
      hallada = ventanas_.ExisteVentana(kTituloZunel);
    } catch (const std::exception&) {
    }
  }
  if (hallada) return ResultadoCheck::VentanaPresente;

  bool iniciado = false;
  try {
    iniciado = procesos_.IniciarPrograma(programa_.string(), {});
  } catch (const std::exception&) {
  }
  if (iniciado) return ResultadoCheck::PravikIniciado;
  form_.visible = true;
  return ResultadoCheck::InicioFallido;
}

}  // namespace zunel
