#pragma once
// The time-stamp post that start-up, the persistence pass and the timer tick send.

#include <string>
#include <utility>

#include "platform/http/cliente_http.h"
#include "platform/reloj.h"
#include "web/controles_web.h"
#include "web/formulario.h"

namespace zunel {

// "fecha=" + hour|minute|second|month|day|year, plain numbers: fecha=9|5|7|12|17|2026.
std::string DatosFecha(const FechaHora& ahora);

struct DestinoFecha {
  std::string Servidor = "localhost";
  int Puerto = 80;
  TiemposEspera Espera = kEsperaFecha;
};

class PublicacionFecha {
 public:
  static constexpr const char* kPagina = ".\\zq\\vb2php.php";

  PublicacionFecha(ClienteHttp& cliente, ControlesWeb& controles, DestinoFecha destino = {})
      : cliente_(cliente), controles_(controles), destino_(std::move(destino)) {}

  // Posts the stamp and shows the outcome on Image4; the reply is ignored, nothing is retried.
  void PublicarFecha(const FechaHora& ahora);

 private:
  ClienteHttp& cliente_;
  ControlesWeb& controles_;
  DestinoFecha destino_;
};

}  // namespace zunel
