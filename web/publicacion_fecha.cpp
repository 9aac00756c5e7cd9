#include "web/publicacion_fecha.h"

namespace zunel {

std::string DatosFecha(const FechaHora& f) {
  std::string datos = "fecha=";
  for (int n : {f.hora, f.minuto, f.segundo, f.mes, f.dia, f.anio}) {
    if (datos.size() > 6) datos += '|';
    datos += std::to_string(n);
  }
  return datos;
}

void PublicacionFecha::PublicarFecha(const FechaHora& ahora) {
  EnviarFormulario(
      cliente_, {destino_.Servidor, destino_.Puerto, kPagina, DatosFecha(ahora), destino_.Espera},
      controles_);
}

}  // namespace zunel
