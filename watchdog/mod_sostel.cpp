#include "watchdog/mod_sostel.h"

#include <exception>

namespace zunel {

ModSostel::ModSostel(Ventanas& ventanas, Procesos& procesos, std::filesystem::path carpeta)
    : ventanas_(ventanas), procesos_(procesos), programa_(std::move(carpeta) / kProgramaZunel) {}

ResultadoCheck ModSostel::CheckZunel() {
  // A step that fails counts as its negative answer and the check goes on: a lookup that cannot
  // answer leads to a start, which a running pravik refuses, and never to a missed restart.
  bool hallada = false;
  try {
    hallada = ventanas_.ExisteVentana(kTituloZunel);
  } catch (const std::exception&) {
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
