#pragma once
// EjecutarSql: hands SQL text to the web application's gateway page, which carries it out on
// the plant database. The gateway answers with the text itself when every statement succeeded.

#include <string>
#include <string_view>

#include "platform/http/cliente_http.h"
#include "web/formulario.h"

namespace zunel {

struct ConexionGateway {
  std::string Servidor;
  int Puerto = 80;  // 0 stands for 80
  std::string RutaBase = "./zq2";
  std::string Token;  // the installation's shared secret
  TiemposEspera Espera = kEsperaGateway;
};

// The gateway turns each "*=*" back into an apostrophe.
std::string CitarApostrofes(std::string_view sql);

// Page RutaBase + "/gateway/exec.php", body "secret=" + token + "&sql=" + quoted text.
Formulario FormularioGateway(const ConexionGateway& conexion, std::string_view sql);

class GatewaySql {
 public:
  explicit GatewaySql(ClienteHttp& cliente) : cliente_(cliente) {}

  // Set by the configurator's login; held until the tool ends.
  ConexionGateway Conexion;

  // The gateway's reply, unchanged; empty when the exchange failed. Shows no indicator.
  std::string EjecutarSql(std::string_view sql);

 private:
  ClienteHttp& cliente_;
};

}  // namespace zunel
