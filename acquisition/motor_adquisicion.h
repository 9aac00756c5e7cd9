/*
 * Builds the acquisition chain as one object and connects its parts to each other. Settings and
 * tables feed the cycle, which reads points through the reader, the Modbus master and the ports,
 * while diagnostics and the log serve several of them. The caller keeps ownership of the lines,
 * the interface, the clock and the process launcher, and must keep them alive longer than this
 * object.
 */
#pragma once
// The acquisition engine as one owner of its state: the point and scale tables, the cycle's
// flags, the control model, and the objects that work on them.

#include <array>
#include <filesystem>

#include "acquisition/ciclo_lectura.h"
#include "acquisition/controles_adquisicion.h"
#include "acquisition/diagnostico_lineas.h"
#include "acquisition/estado_ciclo.h"
#include "acquisition/historia_puntos.h"
#include "acquisition/lectura_punto.h"
#include "acquisition/modbus_maestro.h"
#include "acquisition/pasos_ciclo.h"
#include "acquisition/puertos.h"
#include "acquisition/registro_eventos.h"
#include "acquisition/tabla_puntos.h"

namespace zunel {

struct MotorAdquisicion {
  MotorAdquisicion(Puertos::Lineas lineas, InterfazUsuario& ui, Reloj& reloj,
                   Procesos& procesos, PasosCiclo& pasos,
                   const std::filesystem::path& carpetaPrograma)
      : registro(ui, reloj, controles.TextDebug, carpetaPrograma / "zunel.log"),
        diagnostico(reloj, registro),
        puertos(lineas, controles, ui, registro, procesos, carpetaPrograma, &diagnostico),
        maestro(puertos, reloj, estado, diagnostico),
        lector(maestro, puertos, diagnostico, registro),
        ciclo({tabla, escalas, estado, lector, maestro, puertos, registro, controles, diagnostico,
               ui, reloj, pasos, historia}) {}

  // Members are constructed in this order, whatever the initializer list says. The log binds to
  // controles.TextDebug and the ports keep the address of diagnostico, so a member must stay below
  // those it uses; destruction then runs in reverse, the cycle first.
  ControlesAdquisicion controles;
  EstadoCiclo estado;
  TablaPuntos tabla;
  TablaEscalas escalas;
  RegistroEventos registro;
  DiagnosticoLineas diagnostico;
  Puertos puertos;
  MaestroModbus maestro;
  LectorPuntos lector;
  HistoriaPuntos historia;
  CicloAdquisicion ciclo;
};

}  // namespace zunel
