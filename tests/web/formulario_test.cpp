// EnviarFormulario over real loopback HTTP against peers that answer as each case asks.
#include "web/formulario.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "platform/http/cliente_http_curl.h"
#include "tests/web/oyente_crudo.h"
#include "web/cp1252.h"

namespace zunel {
namespace {

using namespace std::chrono_literals;
using prueba::OyenteCrudo;

constexpr TiemposEspera kEsperaCorta{200ms, 500ms};
constexpr TiemposEspera kEsperaHolgada{2s, 20s};

std::string Respuesta(const std::string& estado, const std::string& cuerpo) {
  return "HTTP/1.1 " + estado + "\r\nContent-Length: " + std::to_string(cuerpo.size()) +
         "\r\nConnection: close\r\n\r\n" + cuerpo;
}

std::string Bytes(size_t largo, int modulo) {
  std::string s(largo, '\0');
  for (size_t i = 0; i < largo; ++i) s[i] = static_cast<char>(i % modulo);
  return s;
}

// Each kind of request body goes out byte for byte, with the request form the page expects.
TEST(EnviarFormulario, PeticionEnElCable) {
  const struct {
    const char* datos;
    std::string cuerpo;
  } casos[] = {
      {"fecha=9|5|7|12|17|2026", "fecha=9|5|7|12|17|2026"},
      {"nombre=Calibración S", "nombre=Calibraci\xF3n S"},
      {"nombre=Alar T° Minima", "nombre=Alar T\xB0 Minima"},
      {"sql=a b&c=d%20*=*\r\nx", "sql=a b&c=d%20*=*\r\nx"},
      {"", ""},
  };
  ClienteHttpCurl cliente;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.datos);
    OyenteCrudo oyente(Respuesta("200 OK", "OK"));
    std::string texto = EnviarFormulario(cliente, {"127.0.0.1", oyente.Puerto(),
                                                   ".\\zq\\vb2php.php", c.datos, kEsperaHolgada})
                            .Texto;

    EXPECT_EQ(texto, "OK");
    auto p = prueba::Desarmar(oyente.Peticion());
    EXPECT_EQ(p.LineaPeticion, "POST /zq/vb2php.php HTTP/1.1");
    EXPECT_EQ(p.Cabecera("Host"), "127.0.0.1:" + std::to_string(oyente.Puerto()));
    EXPECT_EQ(p.Cabecera("User-Agent"), "MyBrowser");
    EXPECT_EQ(p.Cabecera("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(p.Cabecera("Cache-Control"), "no-cache");
    EXPECT_EQ(p.Cabecera("Pragma"), "no-cache");
    EXPECT_EQ(p.Cabecera("Content-Length"), std::to_string(c.cuerpo.size()));
    EXPECT_EQ(p.Cabeceras.size(), 6u) << oyente.Peticion();  // nothing else: no Accept, no Expect
    EXPECT_EQ(p.Cuerpo, c.cuerpo);
  }
}

enum class Extremo { Responde, Calla, NoEscucha };

struct CasoRespuesta {
  const char* nombre;
  Extremo extremo;
  std::string respuesta;  // raw bytes, when the peer answers
  std::string texto;      // what the caller gets
  bool conectada;         // Image4(1) shown: an HTTP response came
};

// Named in test listings by its name alone, not by its bytes.
void PrintTo(const CasoRespuesta& c, std::ostream* os) {
  *os << c.nombre;
}

class RespuestaDelServidor : public testing::TestWithParam<CasoRespuesta> {};

TEST_P(RespuestaDelServidor, TextoEIndicador) {
  const auto& c = GetParam();
  std::optional<OyenteCrudo> oyente;
  int puerto = prueba::PuertoCerrado();
  if (c.extremo != Extremo::NoEscucha) {
    oyente.emplace(c.extremo == Extremo::Responde ? std::optional(c.respuesta) : std::nullopt);
    puerto = oyente->Puerto();
  }
  ClienteHttpCurl cliente;
  auto espera = c.extremo == Extremo::Calla ? kEsperaCorta : kEsperaHolgada;

  auto r = EnviarFormulario(cliente, {"127.0.0.1", puerto, ".\\zq\\vb2php.php", "fecha=1", espera});

  // Compared without printing: some replies are megabytes long.
  EXPECT_EQ(r.Texto.size(), c.texto.size());
  EXPECT_TRUE(r.Texto == c.texto);
  EXPECT_EQ(r.Respondio, c.conectada);
}

std::vector<CasoRespuesta> CasosRespuesta() {
  const std::string diezMil = Bytes(10000, 97);
  const std::string megas = Bytes(3 << 20, 256);  // NUL bytes and every other byte
  return {
      {"Corta", Extremo::Responde, Respuesta("200 OK", "OK"), "OK", true},
      {"CuerpoVacio", Extremo::Responde, Respuesta("200 OK", ""), "", true},
      {"Error500CuentaComoRespuesta", Extremo::Responde,
       Respuesta("500 Internal Server Error", "fallo"), "fallo", true},
      {"DiezMilBytes", Extremo::Responde, Respuesta("200 OK", diezMil), Cp1252AUtf8(diezMil), true},
      {"VariosMegasConNulos", Extremo::Responde, Respuesta("200 OK", megas), Cp1252AUtf8(megas),
       true},
      {"AcentosDeVuelta", Extremo::Responde, Respuesta("200 OK", "Calibraci\xF3n S"),
       "Calibración S", true},
      {"HastaElCierre", Extremo::Responde, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nsin largo",
       "sin largo", true},
      {"PorTrozos", Extremo::Responde,
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n3\r\nefg\r\n0\r\n\r\n",
       "abcdefg", true},
      {"CortadaAntesDeSuLargo", Extremo::Responde,
       "HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nsolo esto", "", true},
      {"NoEsHttp", Extremo::Responde, "SSH-2.0-OpenSSH\r\n", "", false},
      {"NuncaContesta", Extremo::Calla, "", "", false},
      {"PuertoCerrado", Extremo::NoEscucha, "", "", false},
  };
}

INSTANTIATE_TEST_SUITE_P(Casos, RespuestaDelServidor, testing::ValuesIn(CasosRespuesta()),
                         [](const auto& info) { return std::string(info.param.nombre); });

// The body kept never passes the limit, whatever the server sends; a longer body is cut there
// and the response is not complete. Only the limit can end the endless ones: the time-out is an
// hour away and the server streams until the client hangs up.
TEST(ClienteHttpCurl, CuerpoGuardadoHastaElLimite) {
  constexpr size_t kLimite = kLimiteFecha;
  const struct {
    const char* nombre;
    prueba::Conducta conducta;
    std::string respuesta;
    bool completa;
  } casos[] = {
      {"JustoElLimite", prueba::Conducta::Responder, Respuesta("200 OK", Bytes(kLimite, 97)), true},
      {"UnByteMas", prueba::Conducta::Responder, Respuesta("200 OK", Bytes(kLimite + 1, 97)),
       false},
      {"SinFinHastaElCierre", prueba::Conducta::Inundar,
       "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", false},
      {"LargoAnunciadoSinFin", prueba::Conducta::Inundar,
       "HTTP/1.1 200 OK\r\nContent-Length: 1000000000000\r\n\r\n", false},
  };
  ClienteHttpCurl cliente;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    OyenteCrudo oyente(c.conducta, c.respuesta);
    PeticionHttp p;
    p.Servidor = "127.0.0.1";
    p.Puerto = static_cast<uint16_t>(oyente.Puerto());
    p.Ruta = "/zq/vb2php.php";
    p.EsperaTotal = 1h;
    p.LimiteCuerpo = kLimite;

    RespuestaHttp r = cliente.Post(p);

    EXPECT_TRUE(r.Respondio);
    EXPECT_EQ(r.Completa, c.completa);
    EXPECT_LE(r.Cuerpo.size(), kLimite);
    if (c.completa) {
      EXPECT_EQ(r.Cuerpo.size(), kLimite);
    }
    if (c.conducta == prueba::Conducta::Inundar) {
      EXPECT_TRUE(oyente.EsperarAbandonos(1));  // the client left; the server never stopped
      EXPECT_GT(oyente.Enviados(), kLimite);
    }
  }
}

// A recording stand-in: only the port rule is under test here, not the transport.
class ClienteGrabador : public ClienteHttp {
 public:
  RespuestaHttp Post(const PeticionHttp& p) override {
    puertos.push_back(p.Puerto);
    return {true, true, 200, "ok"};
  }
  std::vector<int> puertos;
};

TEST(EnviarFormulario, Puerto) {
  const struct {
    int dado;
    std::optional<int> usado;  // nullopt: nothing sent
  } casos[] = {{0, 80}, {80, 80}, {8080, 8080}, {65535, 65535}, {-1, {}}, {65536, {}}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.dado);
    ClienteGrabador cliente;
    auto r = EnviarFormulario(cliente, {"localhost", c.dado, "/x", "", kEsperaCorta});
    ASSERT_EQ(cliente.puertos.size(), c.usado ? 1u : 0u);
    if (c.usado) {
      EXPECT_EQ(cliente.puertos[0], *c.usado);
    }
    EXPECT_EQ(r.Respondio, c.usado.has_value());
    EXPECT_EQ(r.Texto, c.usado ? "ok" : "");
  }
}

}  // namespace
}  // namespace zunel
