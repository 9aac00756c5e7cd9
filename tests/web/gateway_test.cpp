// EjecutarSql against simweb's gateway page on a real SQLite plant database, and on the wire.
#include <gtest/gtest.h>

#include <string>

#include "platform/http/cliente_http_curl.h"
#include "tests/support/carpeta_temporal.h"
#include "tests/web/oyente_crudo.h"
#include "tests/web/simweb_en_hilo.h"
#include "tools/simweb/base_planta.h"
#include "web/gateway_sql.h"

namespace zunel {
namespace {

using namespace std::chrono_literals;

// The statements of the plant table generation, as the configurator builds them.
const std::string kBorrado =
    "delete from zq_camara\r\ndelete from zq_sensorxproceso \r\ndelete from zq_sensorxcamara \r\n"
    "delete from zq_configuracion \r\ndelete from zq_panel";
// The name holds a doubled apostrophe, the SQL escape for one inside a literal, so the tests cover
// both single apostrophes and two in a row.
const std::string kCamara =
    "insert into zq_camara(id_camara, nombre_camara, estado_actual, tipo_camara, proceso_actual, "
    "posicion_puerta, x, y, w, h, maxpallet,panel_direccion,rotacion_direccion,rotacion_valor) "
    "values  (1,'O''Higgins ','V','NDRA',0,'N',30,20,100,140,100,0,0,0);";

// kCamara as it must travel: every apostrophe becomes *=*, one by one, so the doubled one in
// O''Higgins turns into *=**=*. Change both strings together, because the wire test compares them
// byte for byte.
const std::string kCamaraCitada =
    "insert into zq_camara(id_camara, nombre_camara, estado_actual, tipo_camara, proceso_actual, "
    "posicion_puerta, x, y, w, h, maxpallet,panel_direccion,rotacion_direccion,rotacion_valor) "
    "values  (1,*=*O*=**=*Higgins *=*,*=*V*=*,*=*NDRA*=*,0,*=*N*=*,30,20,100,140,100,0,0,0);";

// The name goes in unescaped, so it must not contain an apostrophe. The closing semicolon and
// space let calls be joined into one batch.
std::string Panel(int direccion, const std::string& nombre) {
  return "INSERT INTO nodera.dbo.zq_panel(direccion,nombre,cambiado,id,valor,valor_anterior) "
         "VALUES (" +
         std::to_string(direccion) + ",'" + nombre + "','N',1,-555,-555); ";
}

// Repeats one statement until the text first passes 12288 bytes, so it ends on a whole statement.
std::string PanelLargo() {
  std::string sql;
  while (sql.size() <= 3 * 4096) sql += Panel(876, "Set Point");
  return sql;
}

// Runs the real client against a simweb of its own for each test. The declaration order is the
// order of construction: simweb needs the folder for its database, and gateway needs the client.
class Gateway : public testing::Test {
 protected:
  Gateway() : simweb(carpeta / "planta.db"), gateway(cliente) {
    gateway.Conexion = {"127.0.0.1", simweb.Puerto(), "./zq2", prueba::kTokenPrueba, {2s, 20s}};
  }
  prueba::CarpetaTemporal carpeta;
  prueba::SimwebEnHilo simweb;
  ClienteHttpCurl cliente;
  GatewaySql gateway;
};

// An accepted batch comes back as the page ran it, with its apostrophes restored, so the expected
// reply equals the statement sent. A database error gives its message instead, and a wrong or
// empty token gives the refusal.
TEST_F(Gateway, Respuestas) {
  const struct {
    const char* nombre;
    std::string token, sql, respuesta;
  } casos[] = {
      {"ApostrofesRestaurados", prueba::kTokenPrueba, kCamara, kCamara},
      {"LoteEnLineas", prueba::kTokenPrueba, kBorrado, kBorrado},
      {"AcentosYNombreDeServidor", prueba::kTokenPrueba,
       Panel(819, "Calibración S") + Panel(805, "Alar T° Minima"),
       Panel(819, "Calibración S") + Panel(805, "Alar T° Minima")},
      {"MasDeUnBloque", prueba::kTokenPrueba, PanelLargo(), PanelLargo()},
      {"ErrorDeLaBase", prueba::kTokenPrueba, "insert into zq_nada values (1)",
       "no such table: zq_nada"},
      {"TokenEquivocado", "ffffffffffffffffffffffffffffffff", kCamara, "ERROR: token refused"},
      {"SinToken", "", kCamara, "ERROR: token refused"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The one gateway serves all the cases, so the token has to be set again before each call.
    gateway.Conexion.Token = c.token;
    EXPECT_EQ(gateway.EjecutarSql(c.sql), c.respuesta);
  }
}

TEST_F(Gateway, LaBaseGuardaLoQueSeAcepto) {
  gateway.EjecutarSql(Panel(819, "Calibración S") + Panel(805, "Alar T° Minima"));
  gateway.Conexion.Token = "ffffffffffffffffffffffffffffffff";
  // Had this refused row been stored, its direccion 1 would come first in the query below.
  gateway.EjecutarSql(Panel(1, "rechazado"));

  simweb::BasePlanta base;
  // Abrir gives something that tests true on failure, hence ASSERT_FALSE.
  ASSERT_FALSE(base.Abrir((carpeta / "planta.db").string()));
  using Filas = std::vector<std::vector<std::string>>;
  // Sorted, because the rows went in as 819 and then 805. The inserts named nodera.dbo.zq_panel,
  // yet the rows are found in plain zq_panel, so the server prefix was dealt with on the way.
  EXPECT_EQ(base.Consultar("select direccion, nombre from zq_panel order by direccion"),
            (Filas{{"805", "Alar T° Minima"}, {"819", "Calibración S"}}));
}

// SQLite needs ";" where T-SQL takes a line break; simweb puts one in only between statements.
TEST(BasePlanta, LineasComoSentencias) {
  // A line that opens with a statement word starts a new statement, unless it lies inside a
  // literal or continues the one before. In the third case the apostrophe in the comment must not
  // open a literal: "select 2" then stands alone and just row 1 is inserted.
  const struct {
    const char *sql, *filas;
  } casos[] = {
      {"insert into zq_panel(direccion) values (1)\r\nINSERT into zq_panel(direccion) values (2)",
       "1|2|"},
      {"insert into zq_panel(direccion, nombre)\r\nvalues (1, 'a\r\ndelete from zq_panel')",
       "1 a\r\ndelete from zq_panel|"},
      {"insert into zq_panel(direccion)\r\nselect 1 -- it's a comment\r\nselect 2", "1|"},
      {"insert into zq_panel(direccion)\r\nselect 1 union select 2", "1|2|"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sql);
    // A new database for each case, or the rows of earlier cases would show up in the result.
    prueba::CarpetaTemporal carpeta;
    simweb::BasePlanta base;
    ASSERT_FALSE(base.Abrir((carpeta / "planta.db").string()));
    base.Ejecutar(c.sql);
    std::string filas;
    for (const auto& f :
         base.Consultar("select direccion, nombre from zq_panel order by direccion")) {
      // Writes a row as direccion, a space and nombre, then a bar. An empty nombre drops the space
      // too, so rows 1 and 2 without names give "1|2|".
      filas += f[0] + (f[1].empty() ? "" : " " + f[1]) + "|";
    }
    EXPECT_EQ(filas, c.filas);
  }
}

TEST(GatewayEnElCable, CuerpoYDestino) {
  // The length 6 is that of "listo."; the two must change together.
  prueba::OyenteCrudo oyente("HTTP/1.1 200 OK\r\nContent-Length: 6\r\n\r\nlisto.");
  ClienteHttpCurl cliente;
  GatewaySql gateway(cliente);
  gateway.Conexion = {"127.0.0.1", oyente.Puerto(), "./zq2", prueba::kTokenPrueba, {2s, 20s}};

  EXPECT_EQ(gateway.EjecutarSql(kBorrado + "\r\n" + kCamara), "listo.");
  auto p = prueba::Desarmar(oyente.Peticion());
  // The "./" of the configured folder is gone from the path, and the page's own path is added
  // after it.
  EXPECT_EQ(p.LineaPeticion, "POST /zq2/gateway/exec.php HTTP/1.1");
  // The body is not percent-encoded: spaces and line breaks go as they are. kBorrado has no
  // apostrophes and so passes unchanged, while kCamara arrives in its quoted form.
  EXPECT_EQ(p.Cuerpo, "secret=" + std::string(prueba::kTokenPrueba) + "&sql=" + kBorrado + "\r\n" +
                          kCamaraCitada);
}

// A reply up to the limit comes whole; beyond it, and without end, the call fails as any
// broken exchange does, having kept no more than the limit.
TEST(GatewayEnElCable, RespuestaHastaElLimite) {
  // Exactly the limit. One byte more must give an empty text, not a text cut at the limit.
  const std::string justa(kLimiteGateway, 'a');
  const struct {
    const char* nombre;
    prueba::Conducta conducta;
    std::string respuesta, texto;
  } casos[] = {
      {"JustoElLimite", prueba::Conducta::Responder,
       "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(justa.size()) + "\r\n\r\n" + justa,
       justa},
      {"UnByteMas", prueba::Conducta::Responder,
       "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(justa.size() + 1) + "\r\n\r\n" +
           justa + "a",
       ""},
      {"SinFin", prueba::Conducta::Inundar, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", ""},
  };
  ClienteHttpCurl cliente;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    prueba::OyenteCrudo oyente(c.conducta, c.respuesta);
    GatewaySql gateway(cliente);
    // With an hour to wait, the endless reply can end in time only through the size limit, not
    // through the time-out.
    gateway.Conexion = {"127.0.0.1", oyente.Puerto(), "./zq2", prueba::kTokenPrueba, {2s, 1h}};
    std::string texto = gateway.EjecutarSql(kCamara);
    EXPECT_EQ(texto.size(), c.texto.size());
    EXPECT_TRUE(texto == c.texto);  // compared without printing sixteen megabytes
  }
}

// Both a refused connection and a server that never answers must give an empty text, which is also
// what a broken exchange gives.
TEST(GatewayEnElCable, SinServidorRespuestaVacia) {
  ClienteHttpCurl cliente;
  GatewaySql gateway(cliente);
  gateway.Conexion = {
      "127.0.0.1", prueba::PuertoCerrado(), "./zq2", prueba::kTokenPrueba, {200ms, 500ms}};
  EXPECT_EQ(gateway.EjecutarSql(kCamara), "");

  // Built without a reply, this peer listens but stays silent, so the short waits set above are
  // what ends the call.
  prueba::OyenteCrudo mudo(std::nullopt);
  // Only the port changes; the rest of the connection, waits included, stays in force for the
  // second call.
  gateway.Conexion.Puerto = mudo.Puerto();
  EXPECT_EQ(gateway.EjecutarSql(kCamara), "");
}

}  // namespace
}  // namespace zunel
