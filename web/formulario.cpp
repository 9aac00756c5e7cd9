/*
 * Builds an HTTP post from a form, sends it and converts the reply to UTF-8, turning any exception
 * into an empty result.
 */
#include "web/formulario.h"

#include "web/cp1252.h"
#include "web/destino_peticion.h"

namespace zunel {

RespuestaFormulario EnviarFormulario(ClienteHttp& cliente, const Formulario& f) {
  try {
    int puerto = f.Puerto == 0 ? 80 : f.Puerto;
    // Checked before the narrowing to uint16_t, where 65616 would wrap to 80.
    if (puerto < 1 || puerto > 65535) return {};

    PeticionHttp p;
    p.Servidor = f.Servidor;
    p.Puerto = static_cast<uint16_t>(puerto);
    p.Ruta = DestinoPeticion(f.Pagina);
    p.Cabeceras = {"User-Agent: MyBrowser", "Content-Type: application/x-www-form-urlencoded",
                   "Cache-Control: no-cache", "Pragma: no-cache"};
    p.Cuerpo = Utf8ACp1252(f.Datos);
    p.EsperaConexion = f.Espera.Conexion;
    p.EsperaTotal = f.Espera.Total;
    p.LimiteCuerpo = f.LimiteRespuesta;
    p.Cancelar = f.Cancelar;

    RespuestaHttp r = cliente.Post(p);
    // An incomplete body is dropped whole, while Respondio still reports that a response arrived.
    return {r.Respondio, r.Completa ? Cp1252AUtf8(r.Cuerpo) : std::string()};
  } catch (...) {
    return {};
  }
}

}  // namespace zunel
