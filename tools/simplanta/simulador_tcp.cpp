// A line served over TCP: the simulated device server in front of the serial line.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>

#include "tools/simplanta/delimitador.h"
#include "tools/simplanta/pasarela.h"
#include "tools/simplanta/ritmo.h"
#include "tools/simplanta/simulador.h"

namespace simplanta {
namespace {

using Reloj = std::chrono::steady_clock;

// How often a listener that could not be made again is retried.
constexpr std::chrono::milliseconds kReintentoEscucha{100};

// Closes a connection without a reset: what the client sent and we did not read would make the
// kernel send one, and the client could lose the bytes already sent to it.
void Cerrar(int& fd) {
  if (fd < 0) return;
  uint8_t resto[512];
  while (recv(fd, resto, sizeof resto, MSG_DONTWAIT) > 0) {
  }
  close(fd);
  fd = -1;
}

void Enviar(int fd, std::span<const uint8_t> bytes) {
  // A client that does not read and has filled its buffers loses the reply, as a line would.
  [[maybe_unused]] ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
}

}  // namespace

bool Simulador::AbrirEscucha(Linea& l, std::string& error) {
  const int puerto = l.puerto ? l.puerto.load() : l.opciones.puertoTcp;
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) {
    error = std::string("simplanta: socket: ") + std::strerror(errno);
    return false;
  }
  // The same port again at once, past the connections that linger after a close.
  const int uno = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &uno, sizeof uno);
  sockaddr_in dir{};
  dir.sin_family = AF_INET;
  dir.sin_port = htons(static_cast<uint16_t>(puerto));
  dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t largo = sizeof dir;
  if (bind(fd, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0 || listen(fd, 4) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&dir), &largo) != 0) {
    error =
        "simplanta: listen on 127.0.0.1:" + std::to_string(puerto) + ": " + std::strerror(errno);
    close(fd);
    return false;
  }
  l.escucha = fd;
  l.puerto = ntohs(dir.sin_port);
  return true;
}

void Simulador::Mandar(int linea, const std::function<void(Mandos&)>& cambio) {
  if (linea < 0 || linea >= static_cast<int>(lineas_.size())) return;
  Linea& l = *lineas_[linea];
  if (l.opciones.transporte == Transporte::Pty) return;
  std::unique_lock lock(l.mutexMandos);
  cambio(l.mandos);
  const uint64_t orden = ++l.mandos.pedidos;
  if (!l.viva) return;  // a line that is down takes them in when it starts
  const char uno = 1;
  [[maybe_unused]] ssize_t n = write(l.despertar[1], &uno, 1);
  // The observer runs on the line's thread: it cannot wait for itself.
  if (std::this_thread::get_id() == l.idHilo) return;
  l.mandosAtendidos.wait(lock, [&] { return l.mandos.atendidos >= orden || !l.viva; });
}

void Simulador::Rechazar(int linea, bool rechazar) {
  Mandar(linea, [&](Mandos& m) { m.rechazar = rechazar; });
}

void Simulador::CortarRespuesta(int linea) {
  Mandar(linea, [](Mandos& m) { ++m.cortar; });
}

void Simulador::Colgar(int linea, bool colgar) {
  Mandar(linea, [&](Mandos& m) { m.colgar = colgar; });
}

void Simulador::CerrarConexion(int linea) {
  Mandar(linea, [](Mandos& m) { m.cerrar = true; });
}

void Simulador::LargoIncorrecto(int linea) {
  Mandar(linea, [](Mandos& m) { ++m.largoMalo; });
}

void Simulador::ServirTcp(int indice) {
  Linea& l = *lineas_[indice];
  const bool mbap = l.opciones.transporte == Transporte::ModbusTcp;
  const auto silencio = Silencio(l.opciones.baudios);
  struct Pendiente {
    uint16_t transaccion;
    std::vector<uint8_t> rtu;
    Reloj::time_point llegada;
  };
  struct EnCamino {
    uint16_t transaccion;
    Respuesta respuesta;
    Reloj::time_point hora;  // when the gateway has the whole reply from the line
  };
  Delimitador delimitador;
  LectorMbap lector;
  std::deque<Pendiente> cola;
  std::optional<EnCamino> enCamino;
  Reloj::time_point libre{};       // when the line has finished the last transaction
  Reloj::time_point ultimoByte{};  // the last bytes of a request still incomplete
  Reloj::time_point reintento{};   // when to try listening again
  bool colgada = false;
  {
    std::lock_guard lock(l.mutexMandos);
    l.idHilo = std::this_thread::get_id();
  }

  // Whatever the client asked and was not answered goes with it.
  auto soltarCliente = [&] {
    Cerrar(l.cliente);
    cola.clear();
    enCamino.reset();
    delimitador = Delimitador();
    lector.Vaciar();
  };
  auto tomarMandos = [&] {
    std::lock_guard lock(l.mutexMandos);
    Mandos& m = l.mandos;
    if (m.rechazar && l.escucha >= 0) {
      close(l.escucha);
      l.escucha = -1;
    }
    if (m.rechazar || m.cerrar) soltarCliente();
    m.cerrar = false;
    // A failure to listen again is retried; the port is most likely held a moment longer.
    std::string error;
    if (!m.rechazar && l.escucha < 0 && Reloj::now() >= reintento && !AbrirEscucha(l, error))
      reintento = Reloj::now() + kReintentoEscucha;
    colgada = m.colgar;
    if (colgada) {
      cola.clear();
      enCamino.reset();
      delimitador = Delimitador();
      lector.Vaciar();
    }
    m.atendidos = m.pedidos;
    l.mandosAtendidos.notify_all();
  };
  auto responder = [&] {
    bool cortar = false;
    int largoDeMas = 0;
    {
      std::lock_guard lock(l.mutexMandos);
      if (l.mandos.colgar) return;
      if (l.mandos.cortar > 0) {
        cortar = true;
        --l.mandos.cortar;
      }
      if (mbap && l.mandos.largoMalo > 0) {
        largoDeMas = 1;
        --l.mandos.largoMalo;
      }
    }
    if (l.cliente < 0) return;
    const auto bytes = mbap ? RespuestaMbap(enCamino->transaccion, enCamino->respuesta, largoDeMas)
                            : enCamino->respuesta.bytes;
    if (!cortar) return Enviar(l.cliente, bytes);
    Enviar(l.cliente, std::span(bytes).first(bytes.size() / 2));
    soltarCliente();
  };
  auto recibir = [&] {
    uint8_t bytes[512];
    const ssize_t n = recv(l.cliente, bytes, sizeof bytes, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
    // A client that closes is no fault: the next one connects to the same listener.
    if (n <= 0) return soltarCliente();
    const auto ahora = Reloj::now();
    if (colgada) return;  // a hung gateway forwards nothing
    const auto recibidos = std::span(bytes, static_cast<size_t>(n));
    if (mbap) {
      lector.Agregar(recibidos);
      while (auto p = lector.Siguiente())
        cola.push_back({p->transaccion, std::move(p->rtu), ahora});
    } else {
      delimitador.Agregar(recibidos);
      ultimoByte = ahora;
      while (auto t = delimitador.Siguiente()) cola.push_back({0, std::move(*t), ahora});
    }
  };

  while (!l.parar) {
    tomarMandos();
    // One transaction at a time on the line, in the order the requests came.
    while (!enCamino && !cola.empty()) {
      Pendiente p = std::move(cola.front());
      cola.pop_front();
      Tiempos t;
      auto respuesta = Atender(indice, p.rtu, std::max(p.llegada, libre), t);
      libre = t.fin;
      if (respuesta) enCamino = EnCamino{p.transaccion, std::move(*respuesta), t.fin};
    }
    const auto ahora = Reloj::now();
    if (enCamino && ahora >= enCamino->hora) {
      responder();
      enCamino.reset();
      continue;
    }
    if (!delimitador.Vacio() && ahora >= ultimoByte + silencio) {
      // What never became a frame is dropped at the silence, or taken whole as a pty does.
      while (auto t = delimitador.Siguiente(true)) cola.push_back({0, std::move(*t), ahora});
      continue;
    }

    std::optional<Reloj::time_point> hasta;
    auto antes = [&](Reloj::time_point t) { hasta = hasta ? std::min(*hasta, t) : t; };
    if (enCamino) antes(enCamino->hora);
    if (!delimitador.Vacio()) antes(ultimoByte + silencio);
    if (l.escucha < 0 && reintento > ahora) antes(reintento);
    pollfd fds[3] = {{l.despertar[0], POLLIN, 0}, {l.escucha, POLLIN, 0}, {l.cliente, POLLIN, 0}};
    timespec espera{};
    if (hasta) {
      const auto resta = std::max<std::chrono::microseconds>(
          std::chrono::microseconds(0),
          std::chrono::ceil<std::chrono::microseconds>(*hasta - ahora));
      espera = {static_cast<time_t>(resta.count() / 1'000'000),
                static_cast<long>(resta.count() % 1'000'000 * 1000)};
    }
    // A negative descriptor is left out by poll.
    const int r = ppoll(fds, 3, hasta ? &espera : nullptr, nullptr);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) break;
    if (fds[0].revents != 0) {
      char basta[64];
      while (read(l.despertar[0], basta, sizeof basta) > 0) {
      }
    }
    if (l.parar) break;
    if (l.escucha >= 0 && fds[1].revents != 0) {
      const int nuevo = accept4(l.escucha, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (nuevo >= 0) {
        // One client a line, as many device servers: the newcomer takes the place.
        soltarCliente();
        l.cliente = nuevo;
        const int uno = 1;
        setsockopt(nuevo, IPPROTO_TCP, TCP_NODELAY, &uno, sizeof uno);
      }
    }
    if (l.cliente >= 0 && fds[2].revents != 0) recibir();
  }
  std::lock_guard lock(l.mutexMandos);
  l.viva = false;
  l.mandosAtendidos.notify_all();
}

}  // namespace simplanta
