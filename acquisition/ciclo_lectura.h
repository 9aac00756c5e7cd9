#pragma once
// The acquisition cycle over the point table, and the tick of Timer1 that drives it. A cycle is a
// state, not a call: it hands each line its share of the table and ends, on the event loop,
// once every share is done.

#include <array>
#include <chrono>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "acquisition/controles_adquisicion.h"
#include "acquisition/diagnostico_lineas.h"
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
  // The next cycle starts no sooner than this after the tick's time-stamp post.
  static constexpr std::chrono::milliseconds kPausaTrasFecha{1000};
  // Cycles in a row in which every point of a module failed before it is left out.
  static constexpr int kCiclosParaEspera = 3;

  struct Dependencias {
    TablaPuntos& tabla;
    const TablaEscalas& escalas;
    EstadoCiclo& estado;
    LectorPuntos& lector;
    MaestroModbus& maestro;
    Puertos& puertos;
    RegistroEventos& registro;
    ControlesAdquisicion& controles;
    DiagnosticoLineas& diagnostico;
    InterfazUsuario& ui;
    Reloj& reloj;
    PasosCiclo& pasos;
    AnotadorCiclo& historia;
  };
  explicit CicloAdquisicion(Dependencias d);
  ~CicloAdquisicion();

  // Starts a pass over the point table unless a cycle is in progress. CicloEnCurso stays set
  // until it has ended.
  void CicloLectura();
  void TickTimer1();
  // The ending: the cycle in progress ends without its pass, and no transaction starts again.
  void Detener();
  // The earliest start of the next cycle from a tick: the cadence after the time-stamp post.
  Reloj::Instante ProximoCiclo() const { return proximoCiclo_; }

  // The system's decimal separator, for the numbers shown and logged.
  char SeparadorDecimal = '.';
  // Both lines polled at once, each on its own; off, one point after the other, line 0's and
  // line 1's alike.
  bool LineasALaVez = false;
  // Setting espera_modulo_caido: a module whose points all failed kCiclosParaEspera cycles in a
  // row is polled once every that many cycles until it answers; 0, every cycle.
  int EsperaModuloCaido = 0;

 private:
  class Parte;
  // What the pass over the points has counted so far.
  struct Cuenta {
    int fallas = 0;
    int terminados = 0;
    BalanceLineas balance;
  };
  struct EsperaModulo {
    uint64_t ciclo = 0;  // the cycle the rest was last set for
    bool saltar = false;
    int caidos = 0;  // cycles in a row with every point failed
    int saltados = 0;
    int puntos = 0, fallas = 0;  // of the cycle `ciclo`, when it was polled
  };

  // Runs one step of the tick; an exception is logged as urgent and ends only that step.
  template <class Paso>
  void Proteger(const char* nombre, Paso&& paso);
  void Iniciar(bool porTick);
  void Escalar(Lectura& punto) const;
  // The line a point is polled on; -1 when it needs none (simulated, or no line can carry it).
  int LineaDePunto(const Lectura& punto) const;
  // Whether the point's module sits this cycle out.
  bool Saltar(int32_t direccion);
  // Scaling and failure bookkeeping of point i, once its reading is in.
  void Terminar(int i, int linea, int16_t anterior, int32_t valor, bool sondeado);
  void ParteTerminada();
  void Finalizar();
  void RevisarEsperas();
  // The rest of the tick after its cycle: maintenance, time stamp and queue.
  void DespuesDelCiclo();
  void Mostrar(const std::string& segundos, const std::string& velocidad, int buenos);

  Dependencias d_;
  std::optional<EnCurso> enCurso_;
  bool porTick_ = false;
  double t0_ = 0;
  Reloj::Instante inicio_{};
  int total_ = 0;
  std::vector<bool> tomado_;
  Cuenta cuenta_;
  std::list<Parte> partes_;
  Alarma fin_;
  Alarma cadencia_;
  Reloj::Instante proximoCiclo_{};
  uint64_t numeroCiclo_ = 0;
  std::array<EsperaModulo, DiagnosticoLineas::kMaximaDireccion + 1> esperas_{};
  std::vector<int32_t> sondeados_;  // modules polled this cycle
};

}  // namespace zunel
