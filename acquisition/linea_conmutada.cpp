/*
 * Passes a line's calls on to the transport that the path in Abrir selects: the serial device, the
 * gateway's byte stream, or that stream through Modbus TCP. The two callbacks are stored here, so
 * Activar can hook them to the new transport at each switch.
 */
#include "acquisition/linea_conmutada.h"

#include "platform/direccion_red.h"

namespace zunel {

LineaConmutada::LineaConmutada(LineaSerie& serie, LineaSerie& red)
    : serie_(serie), red_(red), modbusTcp_(red), activa_(&serie) {}

LineaConmutada::~LineaConmutada() {
  activa_->AlRecibir({});
  activa_->AlTardio({});
}

void LineaConmutada::AlRecibir(std::function<void()> aviso) {
  aviso_ = std::move(aviso);
  activa_->AlRecibir(aviso_);
}

void LineaConmutada::AlTardio(AvisoTardio aviso) {
  tardio_ = std::move(aviso);
  activa_->AlTardio(tardio_);
}

void LineaConmutada::Activar(LineaSerie& linea) {
  if (&linea == activa_) return;
  // The old transport is closed before the new one opens; both gateway kinds share the stream in
  // red_.
  activa_->Cerrar();
  activa_->AlRecibir({});
  activa_->AlTardio({});
  activa_ = &linea;
  activa_->AlRecibir(aviso_);
  activa_->AlTardio(tardio_);
}

bool LineaConmutada::Abrir(const std::string& ruta, const std::string& config) {
  if (NombraGateway(ruta)) {
    std::string error;
    const auto d = LeerDireccionRed(ruta, error);
    // A malformed address is refused by the gateway line, which says why.
    const bool modbusTcp = !d || d->tipo == TipoLinea::ModbusTcp;
    Activar(modbusTcp ? static_cast<LineaSerie&>(modbusTcp_) : red_);
  } else {
    Activar(serie_);
  }
  return activa_->Abrir(ruta, config);
}

}  // namespace zunel
