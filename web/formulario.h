#pragma once
// EnviarFormulario: one form post to a page of the web application, reply returned as text.

#include <chrono>
#include <cstddef>
#include <string>

#include "platform/http/cliente_http.h"

namespace zunel {

struct TiemposEspera {
  std::chrono::milliseconds Conexion;
  std::chrono::milliseconds Total;
};

// The time-stamp page is on this machine; the gateway may run long batches.
inline constexpr TiemposEspera kEsperaFecha{std::chrono::seconds(2), std::chrono::seconds(4)};
inline constexpr TiemposEspera kEsperaGateway{std::chrono::seconds(5), std::chrono::seconds(30)};

// The most reply bytes kept: the time-stamp page's reply is ignored, the gateway's is read.
inline constexpr size_t kLimiteFecha = size_t{64} << 10;
inline constexpr size_t kLimiteGateway = size_t{16} << 20;

struct Formulario {
  std::string Servidor;
  int Puerto = 80;     // 0 stands for 80; outside 1..65535 nothing is sent
  std::string Pagina;  // as the programs write it; DestinoPeticion makes the request target
  std::string Datos;   // UTF-8; sent in Windows-1252 and not percent-encoded
  TiemposEspera Espera = kEsperaFecha;
  size_t LimiteRespuesta = kLimiteGateway;  // a longer reply counts as a failed exchange
  Cancelacion* Cancelar = nullptr;          // lets another thread end the exchange at once
};

struct RespuestaFormulario {
  bool Respondio = false;  // an HTTP response arrived, whatever its status: Image4 shows this
  std::string Texto;       // the whole body in UTF-8; empty when the exchange failed anywhere
};

// Blocks the calling thread until the exchange is over. Never throws.
RespuestaFormulario EnviarFormulario(ClienteHttp& cliente, const Formulario& formulario);

}  // namespace zunel
