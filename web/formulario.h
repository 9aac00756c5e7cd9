#pragma once
// EnviarFormulario: one form post to a page of the web application, reply returned as text.

#include <chrono>
#include <string>

#include "platform/http/cliente_http.h"
#include "web/controles_web.h"

namespace zunel {

struct TiemposEspera {
  std::chrono::milliseconds Conexion;
  std::chrono::milliseconds Total;
};

// The time-stamp page is on this machine; the gateway may run long batches.
inline constexpr TiemposEspera kEsperaFecha{std::chrono::seconds(2), std::chrono::seconds(4)};
inline constexpr TiemposEspera kEsperaGateway{std::chrono::seconds(5), std::chrono::seconds(30)};

struct Formulario {
  std::string Servidor;
  int Puerto = 80;     // 0 stands for 80; outside 1..65535 nothing is sent
  std::string Pagina;  // as the programs write it; DestinoPeticion makes the request target
  std::string Datos;   // UTF-8; sent in Windows-1252 and not percent-encoded
  TiemposEspera Espera = kEsperaFecha;
};

struct RespuestaFormulario {
  bool Respondio = false;  // an HTTP response arrived, whatever its status
  std::string Texto;       // the whole body in UTF-8; empty when the exchange failed anywhere
};

// Never throws.
RespuestaFormulario EnviarFormulario(ClienteHttp& cliente, const Formulario& formulario);

// The same, showing on Image4 whether the web server answered.
std::string EnviarFormulario(ClienteHttp& cliente, const Formulario& formulario,
                             ControlesWeb& controles);

}  // namespace zunel
