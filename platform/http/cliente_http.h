#pragma once
// One HTTP POST: the only exchange the programs make with a web server. It blocks the thread
// that calls it; a Cancelacion lets another thread end it at once.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace zunel {

// Set once from any thread; every transfer that carries it ends as soon as it is set, and none
// starts after. The client in the middle of a transfer registers how to wake its wait.
class Cancelacion {
 public:
  void Cancelar() {
    std::lock_guard bloqueo(mutex_);
    cancelada_ = true;
    if (despertar_) despertar_();
  }
  bool Cancelada() const { return cancelada_; }

  // For the client: `despertar` (empty to forget it) runs under this object's lock, so once it
  // has been forgotten it never runs again.
  void AlCancelar(std::function<void()> despertar) {
    std::lock_guard bloqueo(mutex_);
    despertar_ = std::move(despertar);
  }

 private:
  std::mutex mutex_;
  std::atomic<bool> cancelada_{false};
  std::function<void()> despertar_;
};

struct PeticionHttp {
  std::string Servidor;  // host name or address
  uint16_t Puerto = 80;
  std::string Ruta;  // absolute request target, put on the request line as it stands
  // "Name: value" lines. Besides Host and Content-Length, these are the only headers sent.
  std::vector<std::string> Cabeceras;
  std::string Cuerpo;  // bytes, sent as they are
  std::chrono::milliseconds EsperaConexion{2000};
  std::chrono::milliseconds EsperaTotal{4000};
  // The most reply body bytes kept: a longer body ends the transfer there, not complete, so
  // memory stays bounded whatever the server sends.
  size_t LimiteCuerpo = size_t{16} << 20;
  Cancelacion* Cancelar = nullptr;  // optional; must outlive the call
};

struct RespuestaHttp {
  bool Respondio = false;  // a status line arrived, whatever its code
  bool Completa = false;   // the whole response was read without a fault, within the limit
  int Estado = 0;          // HTTP status code; 0 without a response
  std::string Cuerpo;      // the bytes kept, at most LimiteCuerpo, even when not complete
};

class ClienteHttp {
 public:
  virtual ~ClienteHttp() = default;
  // Never throws; every failure shows in the result.
  virtual RespuestaHttp Post(const PeticionHttp& peticion) = 0;
};

}  // namespace zunel
