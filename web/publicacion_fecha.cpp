/*
 * Sends time stamps from a worker thread that holds at most one post at a time. PublicarFecha
 * leaves the form in pendiente_ and wakes Trabajar, which sends it without the lock and passes the
 * outcome to the window's thread through Mostrar.
 */
#include "web/publicacion_fecha.h"

#include <utility>

namespace zunel {

std::string DatosFecha(const FechaHora& f) {
  std::string datos = "fecha=";
  for (int n : {f.hora, f.minuto, f.segundo, f.mes, f.dia, f.anio}) {
    // "fecha=" has 6 characters, so the first number gets no separator.
    if (datos.size() > 6) datos += '|';
    datos += std::to_string(n);
  }
  return datos;
}

PublicacionFecha::PublicacionFecha(ClienteHttp& cliente, ControlesWeb& controles,
                                   EnHiloVentana enVentana, DestinoFecha destino)
    : cliente_(cliente),
      controles_(controles),
      enVentana_(std::move(enVentana)),
      destino_(std::move(destino)),
      hilo_([this] { Trabajar(); }) {}

// fin_ is set before the cancellation, so a worker released by it sees the end and returns without
// reporting. Outcomes already queued find *vivo_ false.
PublicacionFecha::~PublicacionFecha() {
  *vivo_ = false;
  {
    std::lock_guard bloqueo(mutex_);
    fin_ = true;
  }
  aviso_.notify_one();
  cancelar_.Cancelar();
  hilo_.join();
}

bool PublicacionFecha::PublicarFecha(const FechaHora& ahora) {
  try {
    Formulario f{destino_.Servidor, destino_.Puerto, kPagina,   DatosFecha(ahora),
                 destino_.Espera,   kLimiteFecha,    &cancelar_};
    {
      std::lock_guard bloqueo(mutex_);
      if (pendiente_ || enVuelo_ || fin_) return false;
      pendiente_ = std::move(f);
    }
    aviso_.notify_one();
    return true;
  } catch (...) {
    return false;
  }
}

void PublicacionFecha::Trabajar() {
  std::unique_lock bloqueo(mutex_);
  for (;;) {
    aviso_.wait(bloqueo, [this] { return fin_ || pendiente_; });
    if (fin_) return;
    const Formulario formulario = std::move(*pendiente_);
    // A moved-from optional still holds a value, so without the reset the wait would pass again.
    // enVuelo_ is set under the same lock, leaving no gap for a second post.
    pendiente_.reset();
    enVuelo_ = true;
    bloqueo.unlock();
    const bool conectada = EnviarFormulario(cliente_, formulario).Respondio;
    bloqueo.lock();
    enVuelo_ = false;
    if (fin_) return;  // cancelled: its outcome says nothing about the web host
    bloqueo.unlock();
    Mostrar(conectada);
    bloqueo.lock();
  }
}

void PublicacionFecha::Mostrar(bool conectada) {
  try {
    // The copied shared_ptr keeps the flag readable after this object is gone.
    enVentana_([vivo = vivo_, &controles = controles_, conectada] {
      if (*vivo) controles.MostrarWeb(conectada);
    });
  } catch (...) {
    // Nothing to show it with; the next post tries again.
  }
}

}  // namespace zunel
