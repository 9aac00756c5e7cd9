#pragma once
// The acquisition cycle over the point table, and the tick of Timer1 that drives it.

#include <chrono>
#include <string>

#include "acquisition/controles_adquisicion.h"
#include "acquisition/estado_ciclo.h"
#include "acquisition/historia_puntos.h"
#include "acquisition/lectura_punto.h"
#include "acquisition/pasos_ciclo.h"
#include "acquisition/puertos.h"
#include "acquisition/registro_eventos.h"
#include "acquisition/tabla_puntos.h"
#include "platform/interfaz_usuario.h"
#include "platform/reloj.h"

namespace zunel {

class CicloAdquisicion {
 public:
  static constexpr std::chrono::milliseconds kIntervaloTimer1{1000};
  static constexpr std::chrono::milliseconds kPausaTrasFecha{1000};

  struct Dependencias {
    TablaPuntos& tabla;
    const TablaEscalas& escalas;
    EstadoCiclo& estado;
    LectorPuntos& lector;
    MaestroModbus& maestro;
    Puertos& puertos;
    RegistroEventos& registro;
    ControlesAdquisicion& controles;
    InterfazUsuario& ui;
    Reloj& reloj;
    PasosCiclo& pasos;
    AnotadorCiclo& historia;
  };
  explicit CicloAdquisicion(Dependencias d);

  void CicloLectura();
  void TickTimer1();

  // The system's decimal separator, for the numbers shown and logged.
  char SeparadorDecimal = '.';
  // Both lines polled at once, each carrying one transaction at a time in table order; off,
  // one point after the other, line 0's and line 1's alike.
  bool LineasALaVez = false;

 private:
  // Runs one step of the tick; an exception is logged as urgent and ends only that step.
  template <class Paso>
  void Proteger(const char* nombre, Paso&& paso);
  void Escalar(Lectura& punto) const;
  // What the pass over the points has counted so far.
  struct Cuenta {
    int fallas = 0;
    int terminados = 0;
    BalanceLineas balance;
  };
  // The line a point is polled on; -1 when it needs none (simulated, or no line can carry it).
  int LineaDePunto(const Lectura& punto) const;
  void RecorrerEnOrden(int total, Cuenta& cuenta);
  void RecorrerALaVez(int total, Cuenta& cuenta);
  // Scaling and failure bookkeeping of point i, once its reading is in.
  void Terminar(int i, int linea, int16_t anterior, int32_t valor, Cuenta& cuenta);
  void Mostrar(const std::string& segundos, const std::string& velocidad, int buenos);

  Dependencias d_;
};

}  // namespace zunel
