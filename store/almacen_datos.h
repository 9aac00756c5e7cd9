/*
 * Groups the data store's parts around one shared context and offers them to the acquisition cycle
 * as steps. AlmacenDatos builds the context from its own state and the engine's, then gives it to
 * each part; PasosAlmacen forwards each step to the part that does it.
 */
#pragma once
// The data store as one owner of its state, and the steps it serves to the acquisition tick.

#include "acquisition/motor_adquisicion.h"
#include "acquisition/pasos_ciclo.h"
#include "store/archivo_saf.h"
#include "store/cola_escritura.h"
#include "store/conexion_base.h"
#include "store/persistencia.h"
#include "store/tamano_base.h"

namespace zunel {

struct AlmacenDatos {
  AlmacenDatos(BaseDatos& conexion, BaseDatos& conexionAccess, MotorAdquisicion& motor,
               const ListaSaf& saf, InterfazUsuario& ui, Reloj& reloj,
               const std::filesystem::path& carpeta, Persistencia::PublicarFecha publicar)
      : contexto{conexion, conexionAccess, estado,          controles,     motor.tabla,
                 saf,      motor.estado,   motor.controles, motor.puertos, motor.registro,
                 ui,       reloj,          carpeta},
        conexionBase(contexto),
        archivoSaf(contexto),
        persistencia(contexto, conexionBase, archivoSaf, std::move(publicar)),
        cola(contexto, motor.maestro),
        tamano(contexto) {}

  EstadoDatos estado;
  ControlesDatos controles;
  // Declaration order matters: contexto is made from estado and controles, and the parts below are
  // made from contexto. archivoSaf keeps a reference to it, so a copied AlmacenDatos would still
  // point into the original.
  ContextoDatos contexto;
  ConexionBase conexionBase;
  ArchivoSaf archivoSaf;
  Persistencia persistencia;
  ColaEscritura cola;
  TamanoBase tamano;
};

// The tick's hand-over to the data store.
class PasosAlmacen : public PasosCiclo {
 public:
  // Only the reference is stored, so almacen may still be unbuilt here, but it must exist before
  // the first step runs.
  PasosAlmacen(AlmacenDatos& almacen, std::function<void(const FechaHora&)> publicar)
      : almacen_(almacen), publicar_(std::move(publicar)) {}
  void GuardarLecturas() override { almacen_.persistencia.GuardarLecturas(); }
  void ColaEscritura() override { almacen_.cola.ProcesarEscrituras(); }
  void MantenimientoBase() override { almacen_.tamano.RevisarTamanoBase(); }
  void PublicarFecha(const FechaHora& f) override {
    // Calling an empty std::function throws, so a missing callback is skipped.
    if (publicar_) publicar_(f);
  }

 private:
  AlmacenDatos& almacen_;
  std::function<void(const FechaHora&)> publicar_;
};

}  // namespace zunel
