// The time-stamp publication against simweb, in a thread and as the program that tests and the
// demo start.
#include <gtest/gtest.h>
#include <httplib.h>

#include <QProcess>
#include <QRegularExpression>

#include "platform/http/cliente_http_curl.h"
#include "tests/support/carpeta_temporal.h"
#include "tests/web/oyente_crudo.h"
#include "tests/web/simweb_en_hilo.h"
#include "tests/web/ventana_en_cola.h"
#include "web/gateway_sql.h"
#include "web/publicacion_fecha.h"

namespace zunel {
namespace {

using namespace std::chrono_literals;

TEST(PublicacionFecha, LlegaAlaPaginaYMuestraElIndicador) {
  prueba::CarpetaTemporal carpeta;
  prueba::SimwebEnHilo simweb(carpeta / "planta.db");
  const struct {
    const char* nombre;
    int puerto;
    bool conectada;
  } casos[] = {
      {"SimwebEscucha", simweb.Puerto(), true},
      {"NadieEscucha", prueba::PuertoCerrado(), false},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Each case has its own window, controls and publisher, so the indicator of one case cannot
    // carry over into the next.
    prueba::VentanaEnCola ventana;
    ClienteHttpCurl cliente;
    ControlesWeb controles;
    PublicacionFecha publicacion(cliente, controles, ventana.Encolar(),
                                 {"localhost", c.puerto, kEsperaFecha});
    ASSERT_TRUE(publicacion.PublicarFecha({2027, 1, 1, 0, 0, 0, 0}));
    ASSERT_TRUE(ventana.EsperarPendientes(1));
    ventana.EjecutarPendientes();
    // The two flags are opposites: {false, true} when the page answered and {true, false} when the
    // connection was refused.
    EXPECT_EQ(controles.Image4Visible, (std::array{!c.conectada, c.conectada}));
  }
  // Two posts were tried and one is recorded, so the failed case did not reach simweb by some
  // other way.
  EXPECT_EQ(simweb.Servidor().Fechas(), std::vector<std::string>{"fecha=0|0|0|1|1|2027"});
}

TEST(ServidorSimweb, GuardaLasUltimasMilFechas) {
  prueba::CarpetaTemporal carpeta;
  prueba::SimwebEnHilo simweb(carpeta / "planta.db");
  httplib::Client http("127.0.0.1", simweb.Puerto());
  // Over a thousand small posts follow one another here. Reusing the connection saves a handshake
  // for each, and TCP_NODELAY keeps small writes from waiting for an acknowledgement.
  http.set_keep_alive(true);
  http.set_tcp_nodelay(true);
  for (size_t i = 1; i <= simweb::kMaximoFechas + 5; ++i) {
    auto r = http.Post("/zq/vb2php.php", "fecha=" + std::to_string(i),
                       "application/x-www-form-urlencoded");
    ASSERT_TRUE(r && r->status == 200) << i;
  }
  const std::vector<std::string> fechas = simweb.Servidor().Fechas();
  ASSERT_EQ(fechas.size(), simweb::kMaximoFechas);
  // With room for 1000 entries and 1005 posted, numbers 1 to 5 have been pushed out, so the oldest
  // one left is 6.
  EXPECT_EQ(fechas.front(), "fecha=6");
  EXPECT_EQ(fechas.back(), "fecha=1005");
  EXPECT_EQ(http.Get("/zq/vb2php.php")->body, "fecha=1005");
}

// Over 1 MiB is refused, whether the length is declared or the body comes in chunks; nothing of
// it is recorded or run.
TEST(ServidorSimweb, RechazaCuerposDeMasDeUnMiB) {
  prueba::CarpetaTemporal carpeta;
  prueba::SimwebEnHilo simweb(carpeta / "planta.db");
  // The statement is written as it travels, with *=* in place of each apostrophe. It is left open
  // inside the second value, so that `cuerpo` can fill that value to whatever size is needed.
  const std::string insercion = "secret=" + std::string(prueba::kTokenPrueba) +
                                "&sql=insert into zq_configuracion(id_configuracion,valor) "
                                "values (*=*grande*=*,*=*";
  auto cuerpo = [&](size_t largo) {
    // The 4 is the length of the closing "*=*)", which makes the total exactly `largo`. `largo`
    // must be at least the length of `insercion` plus 4, or the unsigned subtraction wraps round.
    return insercion + std::string(largo - insercion.size() - 4, 'x') + "*=*)";
  };
  const struct {
    const char* nombre;
    size_t largo;
    bool troceado;
    int estado;
  } casos[] = {
      {"JustoUnMiB", simweb::kMaximoCuerpo, false, 200},
      {"UnByteMas", simweb::kMaximoCuerpo + 1, false, 413},
      {"TroceadoJusto", simweb::kMaximoCuerpo, true, 200},
      {"TroceadoUnByteMas", simweb::kMaximoCuerpo + 1, true, 413},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    httplib::Client http("127.0.0.1", simweb.Puerto());
    const std::string texto = cuerpo(c.largo);
    ASSERT_EQ(texto.size(), c.largo);
    httplib::Result r =
        c.troceado ? http.Post(
                         "/zq2/gateway/exec.php",
                         [&](size_t desde, httplib::DataSink& sumidero) {
                           // The provider is called with the offset reached so far and writes at
                           // most 65536 bytes. A body of 1048576 bytes takes 16 calls, the last
                           // from offset 983040; one byte more needs a 17th call, which writes
                           // that single byte.
                           sumidero.write(texto.data() + desde,
                                          std::min<size_t>(65536, texto.size() - desde));
                           if (desde + 65536 >= texto.size()) sumidero.done();
                           return true;
                         },
                         "application/x-www-form-urlencoded")
                   : http.Post("/zq2/gateway/exec.php", texto, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, c.estado);
    // Comparing two truth values checks both directions: a 413 must carry this message, and a 200
    // must not.
    EXPECT_EQ(r->status == 413, r->body.starts_with("ERROR: body over 1048576 bytes")) << r->body;
    // The time-stamp page gets a body of the same size, here with a declared length in all four
    // cases, so it accepts two of the four.
    auto fecha =
        http.Post("/zq/vb2php.php", std::string(c.largo, 'f'), "application/x-www-form-urlencoded");
    ASSERT_TRUE(fecha);
    EXPECT_EQ(fecha->status, c.estado);
  }
  simweb::BasePlanta base;
  ASSERT_FALSE(base.Abrir((carpeta / "planta.db").string()));
  // Both accepted bodies insert the same id, "grande", so a count of 2 needs each of them to be
  // stored as a row of its own.
  EXPECT_EQ(base.Consultar("select count(*) from zq_configuracion"),
            (std::vector<std::vector<std::string>>{{"2"}}))
      << "only the two bodies of 1 MiB were run";
  EXPECT_EQ(simweb.Servidor().Fechas().size(), 2u);
}

// Runs the simweb program; its output and exit code once it has ended or was stopped.
struct Programa {
  explicit Programa(const QStringList& argumentos, bool conToken = true) {
    auto entorno = QProcessEnvironment::systemEnvironment();
    // A token set in the environment of whoever runs the tests would otherwise reach the program
    // and spoil the cases that expect it to be missing.
    entorno.remove("SIMWEB_TOKEN");
    if (conToken) entorno.insert("SIMWEB_TOKEN", prueba::kTokenPrueba);
    proceso.setProcessEnvironment(entorno);
    proceso.start(SIMWEB_PROGRAMA, argumentos);
    proceso.waitForStarted();
  }
  ~Programa() {
    if (proceso.state() != QProcess::NotRunning) {
      // On Unix this is SIGTERM, so the program gets the chance to end in its own way before the
      // QProcess object is destroyed.
      proceso.terminate();
      proceso.waitForFinished();
    }
  }
  // The port of the "listening on" line; 0 when the program ended first.
  int Puerto() {
    // Waits for a whole line, since output may arrive in pieces. The loop also ends when the
    // program exits or is quiet for 10 seconds; what was read then fails to match, and the result
    // is 0.
    while (!proceso.canReadLine() && proceso.waitForReadyRead(10000)) {
    }
    auto linea = QString::fromUtf8(proceso.readLine());
    auto m = QRegularExpression("listening on http://127\\.0\\.0\\.1:(\\d+)").match(linea);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
  }
  QProcess proceso;
};

TEST(ProgramaSimweb, AyudaYOpcionesRechazadas) {
  const struct {
    QStringList argumentos;
    // The cases about bad options do pass a token, so that the message they get is about the
    // option and not about a missing token.
    bool conToken;
    int codigo;
    const char* texto;
  } casos[] = {
      {{"--help"}, false, 0, "--port N"},
      {{}, false, 2, "32 lower-case hexadecimal digits"},
      {{"--token", "corto"}, false, 2, "32 lower-case hexadecimal digits"},
      {{"--port", "70000"}, true, 2, "bad port"},
      {{"--puerto", "1"}, true, 2, "unknown option"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.argumentos.join(' ').toStdString());
    Programa simweb(c.argumentos, c.conToken);
    ASSERT_TRUE(simweb.proceso.waitForFinished(10000));
    EXPECT_EQ(simweb.proceso.exitCode(), c.codigo);
    // Both streams are joined, so the test does not fix which of them carries the message.
    auto salida = simweb.proceso.readAllStandardOutput() + simweb.proceso.readAllStandardError();
    EXPECT_TRUE(salida.contains(c.texto)) << salida.toStdString();
  }
}

TEST(ProgramaSimweb, SirveLasDosPaginas) {
  prueba::CarpetaTemporal carpeta;
  Programa simweb({"--port", "0", "--db", QString::fromStdString((carpeta / "planta.db").string()),
                   "--base", "./zq2"});
  // Port 0 lets the system choose, so the real port is known only from the line that the program
  // prints.
  int puerto = simweb.Puerto();
  ASSERT_GT(puerto, 0);

  // The time-stamp form as pravik posts it, on this thread: the publisher's worker is tested on
  // in-process listeners, since ThreadSanitizer cannot follow a thread beside QProcess's vfork.
  ClienteHttpCurl cliente;
  Formulario fecha;
  fecha.Servidor = "localhost";
  fecha.Puerto = puerto;
  fecha.Pagina = PublicacionFecha::kPagina;
  fecha.Datos = DatosFecha({2026, 12, 17, 9, 5, 7, 0});
  ASSERT_TRUE(EnviarFormulario(cliente, fecha).Respondio);
  auto ultima = httplib::Client("127.0.0.1", puerto).Get("/zq/vb2php.php");
  ASSERT_TRUE(ultima);
  // The fields are hour, minute, second, month, day and year, so the month, 12, stands before the
  // day, 17.
  EXPECT_EQ(ultima->body, "fecha=9|5|7|12|17|2026");

  GatewaySql gateway(cliente);
  gateway.Conexion = {"127.0.0.1", puerto, "./zq2", prueba::kTokenPrueba, kEsperaGateway};
  // The accented letter has to survive the code page and the doubled apostrophe the quoting,
  // because the reply must equal the statement byte for byte, down to its trailing space.
  const std::string sql =
      "insert into zq_configuracion(id_configuracion,valor) values "
      "('nombre_planta','Frutícola O''Brien'); ";
  EXPECT_EQ(gateway.EjecutarSql(sql), sql);
}

}  // namespace
}  // namespace zunel
