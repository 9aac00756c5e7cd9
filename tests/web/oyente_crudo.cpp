#include "tests/web/oyente_crudo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace zunel::prueba {
namespace {

// The port in `dir` stays 0, so the kernel picks a free one, and getsockname reads it back in
// network byte order. The socket is bound but not yet listening: the constructor calls listen
// itself, and PuertoCerrado relies on its absence.
int AbrirLoopback(int& puerto) {
  int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in dir{};
  dir.sin_family = AF_INET;
  dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t largo = sizeof dir;
  if (s < 0 || bind(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&dir), &largo) != 0) {
    throw std::runtime_error("no loopback socket");
  }
  puerto = ntohs(dir.sin_port);
  return s;
}

// Length of a request whose headers are complete (Content-Length bodies only); 0 if not yet.
size_t LargoPeticion(const std::string& bytes) {
  size_t fin = bytes.find("\r\n\r\n");
  if (fin == std::string::npos) return 0;
  // For "POST / HTTP/1.1", "Content-Length: 2" and the body "OK", `fin` is 34 and the result is 34
  // + 4 + 2 = 40. Without the header the request ends at the blank line.
  std::string cuerpo = Desarmar(bytes.substr(0, fin + 4)).Cabecera("Content-Length");
  return fin + 4 + (cuerpo.empty() ? 0 : std::stoul(cuerpo));
}

}  // namespace

// An empty string is not the same as std::nullopt: it selects Responder, which closes without
// sending a byte, while std::nullopt selects Callar, which never looks at the reply.
OyenteCrudo::OyenteCrudo(std::optional<std::string> respuesta)
    : OyenteCrudo(respuesta ? Conducta::Responder : Conducta::Callar, respuesta.value_or("")) {}

OyenteCrudo::OyenteCrudo(Conducta conducta, std::string respuesta)
    : conducta_(conducta), respuesta_(std::move(respuesta)) {
  oyente_ = AbrirLoopback(puerto_);
  // Listening starts before the thread does, so a client may connect as soon as the constructor
  // returns; the backlog keeps the connection until the thread accepts it.
  listen(oyente_, 8);
  hilo_ = std::thread([this] { Atender(); });
}

OyenteCrudo::~OyenteCrudo() {
  // The flag comes first, since it is what ends the thread's loops. The listening socket is closed
  // only after the join, so the thread cannot poll or accept on a descriptor number that has been
  // given to something else.
  fin_ = true;
  hilo_.join();
  close(oyente_);
}

std::string OyenteCrudo::Peticion() const {
  std::lock_guard bloqueo(mutex_);
  return peticion_;
}

int OyenteCrudo::Peticiones() const {
  std::lock_guard bloqueo(mutex_);
  return peticiones_;
}

size_t OyenteCrudo::Enviados() const {
  std::lock_guard bloqueo(mutex_);
  return enviados_;
}

void OyenteCrudo::Soltar() {
  soltado_ = true;
}

// `cuenta` is a reference to a member, so the predicate reads its current value under the lock at
// each wake-up; a copy would never change. A count already reached returns at once.
bool OyenteCrudo::EsperarCuenta(const int& cuenta, int n) const {
  std::unique_lock bloqueo(mutex_);
  return aviso_.wait_for(bloqueo, kGuardia, [&] { return cuenta >= n; });
}

bool OyenteCrudo::EsperarPeticiones(int n) const {
  return EsperarCuenta(peticiones_, n);
}
bool OyenteCrudo::EsperarAbandonos(int n) const {
  return EsperarCuenta(abandonos_, n);
}

// Takes the mutex itself, so a caller must not hold it: std::mutex is not recursive.
void OyenteCrudo::Abandonada() {
  std::lock_guard bloqueo(mutex_);
  ++abandonos_;
  aviso_.notify_all();
}

bool OyenteCrudo::Esperar(int descriptor, short eventos) {
  // Short polls, so that the destructor never waits long for the thread.
  pollfd p{descriptor, eventos, 0};
  while (!fin_) {
    // A result above 0 may also mean a hang-up or an error, which the caller's next recv or send
    // then reports. Time-outs and interrupted polls go round again, so false means only that the
    // listener is ending.
    if (poll(&p, 1, 20) > 0) return true;
  }
  return false;
}

void OyenteCrudo::Atender() {
  while (Esperar(oyente_, POLLIN)) {
    int conexion = accept4(oyente_, nullptr, nullptr, SOCK_CLOEXEC);
    if (conexion < 0) continue;
    Conversar(conexion);
    close(conexion);
  }
}

void OyenteCrudo::Conversar(int conexion) {
  std::string recibido;
  char bloque[4096];
  // The length is worked out again after each block, because it stays 0 until the blank line has
  // arrived. Bytes that come in the same block beyond that length are recorded too.
  for (size_t largo = 0; (largo = LargoPeticion(recibido)) == 0 || recibido.size() < largo;) {
    if (!Esperar(conexion, POLLIN)) return;
    ssize_t n = recv(conexion, bloque, sizeof bloque, 0);
    // A peer that leaves before its request is whole changes neither the request count nor the
    // abandonment count.
    if (n <= 0) return;
    recibido.append(bloque, static_cast<size_t>(n));
  }
  {
    std::lock_guard bloqueo(mutex_);
    peticion_ = recibido;
    // Set before the request counts, so a test that saw it arrive also sees it held.
    reteniendo_ = conducta_ == Conducta::Callar || conducta_ == Conducta::Retener;
    ++peticiones_;
    aviso_.notify_all();
  }
  switch (conducta_) {
    case Conducta::Callar:
    case Conducta::Retener:
      Retener(conexion);
      break;
    case Conducta::Responder:
      // Closing the sending half tells a client that reads until the end of the stream that the
      // reply is complete.
      if (Enviar(conexion, respuesta_)) shutdown(conexion, SHUT_WR);
      break;
    case Conducta::Inundar:
      Inundar(conexion);
      break;
  }
}

void OyenteCrudo::Retener(int conexion) {
  const auto guardia = std::chrono::steady_clock::now() + kGuardia;
  // Soltar has no effect on Callar, which holds until the peer leaves, the guard runs out or the
  // listener ends.
  auto soltada = [this] { return conducta_ == Conducta::Retener && soltado_; };
  char bloque[4096];
  pollfd p{conexion, POLLIN, 0};
  bool dejada = false;
  while (!fin_ && !soltada() && std::chrono::steady_clock::now() < guardia && !dejada) {
    // Further bytes from the peer are read and thrown away; only an end of stream or an error
    // counts as leaving.
    dejada = poll(&p, 1, 20) > 0 && recv(conexion, bloque, sizeof bloque, 0) <= 0;
  }
  // Cleared before the abandonment is counted, so a test woken by that count no longer sees the
  // request as held. When the guard runs out, nothing is sent and nothing is counted.
  reteniendo_ = false;
  if (dejada) {
    Abandonada();
  } else if (!fin_ && soltada() && Enviar(conexion, respuesta_)) {
    shutdown(conexion, SHUT_WR);
  }
}

void OyenteCrudo::Inundar(int conexion) {
  if (!Enviar(conexion, respuesta_)) return;
  const std::string bloque(64 << 10, 'x');
  // Endless for any client that keeps what it reads; the guard only makes a client that keeps
  // everything fail its test instead of filling the machine's memory.
  constexpr size_t kTope = size_t{256} << 20;
  for (size_t enviadosAqui = 0; enviadosAqui < kTope && Esperar(conexion, POLLOUT);) {
    // POLLOUT promises some room, not 64 KiB of it, so a blocking send could get stuck on a client
    // that stops reading and miss `fin_`. MSG_NOSIGNAL turns a write to a closed peer into an
    // error instead of a SIGPIPE that would end the test program.
    ssize_t n = send(conexion, bloque.data(), bloque.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) {
      Abandonada();
      return;
    }
    enviadosAqui += static_cast<size_t>(n);
    // The lock lasts to the end of this pass only, so it is free again before the next wait and
    // before Abandonada needs it.
    std::lock_guard bloqueo(mutex_);
    enviados_ += static_cast<size_t>(n);
  }
}

bool OyenteCrudo::Enviar(int conexion, const std::string& bytes) {
  for (size_t enviado = 0; enviado < bytes.size();) {
    // send may take only part of the bytes, so each pass goes on from where the last one stopped.
    ssize_t n = send(conexion, bytes.data() + enviado, bytes.size() - enviado, MSG_NOSIGNAL);
    if (n <= 0) return false;
    enviado += static_cast<size_t>(n);
  }
  return true;
}

// The socket never listens and is closed at once, so a connect to its port is refused for as long
// as no other program takes that port.
int PuertoCerrado() {
  int puerto = 0;
  close(AbrirLoopback(puerto));
  return puerto;
}

std::string PeticionLeida::Cabecera(const std::string& nombre) const {
  for (const auto& [n, v] : Cabeceras) {
    if (strcasecmp(n.c_str(), nombre.c_str()) == 0) return v;
  }
  return "";
}

PeticionLeida Desarmar(const std::string& bytes) {
  PeticionLeida p;
  size_t fin = bytes.find("\r\n\r\n");
  std::string cabeza = bytes.substr(0, fin);
  p.Cuerpo = fin == std::string::npos ? "" : bytes.substr(fin + 4);
  size_t inicio = 0;
  for (bool primera = true; inicio <= cabeza.size(); primera = false) {
    size_t salto = cabeza.find("\r\n", inicio);
    // On the last line `salto` is npos, and the huge count that the subtraction gives is cut by
    // substr to what is left.
    std::string linea = cabeza.substr(inicio, salto - inicio);
    if (primera) {
      p.LineaPeticion = linea;
    } else if (size_t dos = linea.find(':'); dos != std::string::npos) {
      size_t valor = linea.find_first_not_of(' ', dos + 1);
      p.Cabeceras.emplace_back(linea.substr(0, dos),
                               valor == std::string::npos ? "" : linea.substr(valor));
    }
    if (salto == std::string::npos) break;
    inicio = salto + 2;
  }
  return p;
}

}  // namespace zunel::prueba
