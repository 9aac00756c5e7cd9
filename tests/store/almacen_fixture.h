/*
 * Test fixture that builds the acquisition engine on fake lines, clock, interface and processes,
 * and a test database beside it in the same temporary folder. Tests set readings in the engine's
 * table and look at the store through the shortcuts.
 */
#pragma once

#include "tests/store/base_prueba.h"
#include "tests/support/contar.h"
#include "tests/support/fakes.h"
#include "tests/support/linea_falsa.h"

namespace zunel::prueba {

// The data store beside an engine whose lines are fakes: for what needs no serial line.
class Almacen : public ::testing::Test {
 protected:
  Almacen() {
    motor.estado.ValorFalsoDesde = 9999;
    motor.puertos.Estado.EstadoIconos = -1;
  }

  int16_t& Valor(int i) { return motor.tabla.Lecturas[i].Valor; }
  Persistencia& persistencia() { return base.almacen.persistencia; }
  void Conectar() { base.almacen.conexionBase.ConectarBaseDatos(); }
  int Contar(const std::string& texto) const {
    return prueba::Contar(motor.controles.TextDebug, texto);
  }

  LineaFalsa l0, l1;
  InterfazFalsa ui;
  RelojPrueba reloj;
  ProcesosFalsos procesos;
  PasosCiclo pasos;
  CarpetaTemporal carpeta;
  // The order of the members matters: the engine is built from the fakes above it, `base` from the
  // engine, and the references below point into `base`.
  MotorAdquisicion motor{{&l0, &l1}, ui, reloj, procesos, pasos, carpeta.Ruta()};
  BaseDePrueba base{motor, ui, reloj, carpeta.Ruta()};
  EstadoDatos& estado = base.almacen.estado;
  ControlesDatos& controles = base.almacen.controles;
};

}  // namespace zunel::prueba
