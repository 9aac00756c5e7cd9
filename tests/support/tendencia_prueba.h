#pragma once
// A point table with a trend fed cycle by cycle at a clock the test moves, for the trend's
// logic and window tests.

#include <string>
#include <vector>

#include "acquisition/historia_puntos.h"
#include "console/tendencia.h"
#include "tests/support/fakes.h"

namespace zunel::prueba {

struct TendenciaPrueba {
  TendenciaPrueba() {
    reloj.hora = FechaHora{2026, 12, 17, 9, 0, 0, 0};
    const std::pair<int16_t, const char*> puntos[] = {
        {3, "CAMARA 3 PULPA"}, {30, "CAMARA 30 AMBIENTE"}, {13, "CAMARA 13, \"NORTE\""}};
    for (auto [direccion, nombre] : puntos)
      tabla.Lecturas[tabla.NumLecturas++] = Lectura{direccion, 1, 0, 0, nombre};
    tendencia.Actualizar();  // as the window does when it opens
  }
  // One cycle now with these values, then the clock moves on.
  void Ciclo(std::vector<int16_t> valores, int segundosDespues = 2) {
    for (size_t i = 0; i < valores.size(); ++i) tabla.Lecturas[i].Valor = valores[i];
    historia.AnotarCiclo(tabla, reloj.hora);
    reloj.hora = HoraLocalDe(SegundosLocales(reloj.hora) + segundosDespues);
  }

  TablaPuntos tabla;
  HistoriaPuntos historia;
  RelojPrueba reloj;
  ControlesTendencia controles;
  Tendencia tendencia{historia, tabla, reloj, controles};
};

}  // namespace zunel::prueba
