/*
 * Wraps SQL text in a form for the gateway page and returns the reply text.
 */
#include "web/gateway_sql.h"

namespace zunel {

std::string CitarApostrofes(std::string_view sql) {
  std::string citado;
  citado.reserve(sql.size());
  for (char c : sql) {
    // For example, x='a' is sent as x=*=*a*=*.
    if (c == '\'') {
      citado += "*=*";
    } else {
      citado += c;
    }
  }
  return citado;
}

// Cancelar keeps its null default, so this exchange has no cancellation object.
Formulario FormularioGateway(const ConexionGateway& c, std::string_view sql) {
  return {c.Servidor,
          c.Puerto,
          c.RutaBase + "/gateway/exec.php",
          "secret=" + c.Token + "&sql=" + CitarApostrofes(sql),
          c.Espera,
          kLimiteGateway};
}

std::string GatewaySql::EjecutarSql(std::string_view sql) {
  return EnviarFormulario(cliente_, FormularioGateway(Conexion, sql)).Texto;
}

}  // namespace zunel
