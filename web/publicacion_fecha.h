#pragma once
// The time-stamp post that start-up, the persistence pass and the timer tick send. It runs on
// a worker thread, so a web host that is slow, silent or endless never holds the window.

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/http/cliente_http.h"
#include "platform/reloj.h"
#include "web/controles_web.h"
#include "web/formulario.h"

namespace zunel {

// "fecha=" + hour|minute|second|month|day|year, plain numbers: fecha=9|5|7|12|17|2026.
std::string DatosFecha(const FechaHora& ahora);

// Runs a callable later on the window's thread, in the order handed over; may be called from
// any thread (pravik: a queued call on the Qt event loop).
using EnHiloVentana = std::function<void(std::function<void()>)>;

struct DestinoFecha {
  std::string Servidor = "localhost";
  int Puerto = 80;
  TiemposEspera Espera = kEsperaFecha;
};

// Who touches what: the window's thread calls PublicarFecha and the destructor, and alone
// writes ControlesWeb; the worker alone calls the client (which must allow a call from another
// thread) and hands each outcome back through EnHiloVentana. The two share only the post in
// flight, under the lock, and the cancellation.
class PublicacionFecha {
 public:
  static constexpr const char* kPagina = ".\\zq\\vb2php.php";

  PublicacionFecha(ClienteHttp& cliente, ControlesWeb& controles, EnHiloVentana enVentana,
                   DestinoFecha destino = {});
  // Ends a post in flight at once and joins the worker; an outcome not yet shown is dropped.
  ~PublicacionFecha();
  PublicacionFecha(const PublicacionFecha&) = delete;
  PublicacionFecha& operator=(const PublicacionFecha&) = delete;

  // Hands the stamp to the worker and returns at once; false, and nothing sent, while the
  // previous post still runs. Image4 follows the outcome of the last post that ended. The reply
  // is ignored, nothing is retried.
  bool PublicarFecha(const FechaHora& ahora);

 private:
  void Trabajar();
  void Mostrar(bool conectada);

  ClienteHttp& cliente_;
  ControlesWeb& controles_;
  EnHiloVentana enVentana_;
  DestinoFecha destino_;
  // Read and written on the window's thread only; an outcome that arrives after the end finds
  // it false and leaves the controls alone.
  std::shared_ptr<bool> vivo_ = std::make_shared<bool>(true);
  Cancelacion cancelar_;

  std::mutex mutex_;
  std::condition_variable aviso_;
  std::optional<Formulario> pendiente_;  // handed over, not yet taken by the worker
  bool enVuelo_ = false;                 // the worker is sending one
  bool fin_ = false;
  std::thread hilo_;  // last, so that it starts once everything it reads exists
};

}  // namespace zunel
