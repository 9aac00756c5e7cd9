// The time-stamp publication against pages that hold, stream or hang: the window's thread never
// waits for them, and Image4 changes only when the window's thread runs what the worker handed
// back. "Did not wait" is shown by order: the test itself releases the page after the call.
#include <gtest/gtest.h>

#include <array>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "platform/http/cliente_http_curl.h"
#include "tests/web/oyente_crudo.h"
#include "tests/web/ventana_en_cola.h"
#include "web/publicacion_fecha.h"

namespace zunel {
namespace {

using namespace std::chrono_literals;
using prueba::Conducta;
using prueba::OyenteCrudo;

// Only the page can end these posts: no time-out comes first.
constexpr TiemposEspera kSinTiempoLimite{2s, 1h};
const std::string kOk = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nOK";
constexpr FechaHora kPrimera{2026, 12, 17, 9, 5, 7, 0}, kSegunda{2026, 12, 17, 9, 5, 8, 0},
    kTercera{2026, 12, 17, 9, 5, 9, 0};
constexpr std::array kSinMostrar{false, false}, kConectada{false, true};

// The real client, remembering what its last transfer was allowed and what it kept.
class ClienteMedido final : public ClienteHttp {
 public:
  RespuestaHttp Post(const PeticionHttp& p) override {
    RespuestaHttp r = real_.Post(p);
    std::lock_guard bloqueo(mutex_);
    limite_ = p.LimiteCuerpo;
    guardado_ = r.Cuerpo.size();
    return r;
  }
  std::pair<size_t, size_t> LimiteYGuardado() const {
    std::lock_guard bloqueo(mutex_);
    return {limite_, guardado_};
  }

 private:
  ClienteHttpCurl real_;
  mutable std::mutex mutex_;
  size_t limite_ = 0, guardado_ = 0;
};

// A page that behaves as asked, the window's queue, and a publisher that posts to the page.
struct Banco {
  Banco(Conducta conducta, std::string respuesta) : pagina(conducta, std::move(respuesta)) {
    publicacion.emplace(cliente, controles, ventana.Encolar(),
                        DestinoFecha{"127.0.0.1", pagina.Puerto(), kSinTiempoLimite});
  }
  OyenteCrudo pagina;
  prueba::VentanaEnCola ventana;
  ControlesWeb controles;
  ClienteMedido cliente;
  std::optional<PublicacionFecha> publicacion;  // last, so it goes first
};

TEST(PublicacionFecha, NoEsperaAlaPaginaYSaltaLaQueVenceEntretanto) {
  Banco b(Conducta::Retener, kOk);
  auto& [pagina, ventana, controles, cliente, publicacion] = b;

  ASSERT_TRUE(publicacion->PublicarFecha(kPrimera));
  ASSERT_TRUE(pagina.EsperarPeticiones(1));            // only this thread lets the page answer
  EXPECT_FALSE(publicacion->PublicarFecha(kSegunda));  // due while the first runs: skipped
  EXPECT_TRUE(pagina.Reteniendo());  // the page still holds it, and the client still waits
  EXPECT_EQ(ventana.Pendientes(), 0u);
  EXPECT_EQ(controles.Image4Visible, kSinMostrar);

  pagina.Soltar();
  ASSERT_TRUE(ventana.EsperarPendientes(1));        // the post has ended ...
  EXPECT_EQ(controles.Image4Visible, kSinMostrar);  // ... and the worker left Image4 alone
  ventana.EjecutarPendientes();
  EXPECT_EQ(controles.Image4Visible, kConectada);

  // Once it has ended the next one goes; the skipped one never went.
  ASSERT_TRUE(publicacion->PublicarFecha(kTercera));
  ASSERT_TRUE(ventana.EsperarPendientes(1));
  EXPECT_EQ(pagina.Peticiones(), 2);
  EXPECT_EQ(prueba::Desarmar(pagina.Peticion()).Cuerpo, DatosFecha(kTercera));
}

// Closing pravik ends the post in flight instead of waiting for the page.
TEST(PublicacionFecha, AlCerrarCortaLaPeticionColgada) {
  Banco b(Conducta::Callar, "");
  auto& [pagina, ventana, controles, cliente, publicacion] = b;
  ASSERT_TRUE(publicacion->PublicarFecha(kPrimera));
  ASSERT_TRUE(pagina.EsperarPeticiones(1));

  publicacion.reset();  // returns only because the transfer was cancelled

  EXPECT_TRUE(pagina.EsperarAbandonos(1));  // the client hung up; the page never let go
  ventana.EjecutarPendientes();
  EXPECT_EQ(controles.Image4Visible, kSinMostrar);  // a cancelled post says nothing of the page
}

// A page that streams without end: the post keeps no more than its limit, ends there, and the
// page counts as answering.
TEST(PublicacionFecha, RespuestaSinFinSeDejaEnElLimite) {
  Banco b(Conducta::Inundar, "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n");
  auto& [pagina, ventana, controles, cliente, publicacion] = b;

  ASSERT_TRUE(publicacion->PublicarFecha(kPrimera));
  ASSERT_TRUE(ventana.EsperarPendientes(1));
  ventana.EjecutarPendientes();

  auto [limite, guardado] = cliente.LimiteYGuardado();
  EXPECT_EQ(limite, kLimiteFecha);
  EXPECT_LE(guardado, kLimiteFecha);
  EXPECT_TRUE(pagina.EsperarAbandonos(1));
  EXPECT_GT(pagina.Enviados(), kLimiteFecha);
  EXPECT_EQ(controles.Image4Visible, kConectada);
}

}  // namespace
}  // namespace zunel
