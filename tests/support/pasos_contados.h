#pragma once
// The steps a cycle and its tick hand over, counted instead of done.

#include <functional>
#include <vector>

#include "acquisition/pasos_ciclo.h"

namespace zunel::prueba {

struct PasosContados : PasosCiclo {
  void GuardarLecturas() override { ++guardados; }
  void ColaEscritura() override {
    ++escrituras;
    if (alEscribir) alEscribir();
  }
  void MantenimientoBase() override { ++mantenimientos; }
  void PublicarFecha(const FechaHora& f) override { fechas.push_back(f); }
  void CicloCompleto() override { ++completos; }
  int guardados = 0, escrituras = 0, mantenimientos = 0, completos = 0;
  std::vector<FechaHora> fechas;
  std::function<void()> alEscribir;
};

}  // namespace zunel::prueba
