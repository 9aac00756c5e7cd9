#include "tools/simplanta/simulador.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "tools/simplanta/delimitador.h"
#include "tools/simplanta/ritmo.h"

namespace simplanta {
namespace {

using Reloj = std::chrono::steady_clock;

std::string ErrorSistema(const std::string& que) {
  return que + ": " + std::strerror(errno);
}

bool EsNuestroEnlace(const std::string& enlace, const std::string& ruta) {
  char destino[256];
  ssize_t n = readlink(enlace.c_str(), destino, sizeof destino);
  return n > 0 && std::string(destino, n) == ruta;
}

}  // namespace

Simulador::Simulador(Planta& planta) : planta_(planta) {}

Simulador::~Simulador() {
  Detener();
}

void Simulador::AlPedido(Observador observador) {
  observador_ = std::move(observador);
}

std::string Simulador::RutaEsclava(int linea) const {
  if (linea < 0 || linea >= static_cast<int>(lineas_.size())) return "";
  return lineas_[linea]->ruta;
}

int Simulador::Puerto(int linea) const {
  if (linea < 0 || linea >= static_cast<int>(lineas_.size())) return 0;
  return lineas_[linea]->puerto;
}

bool Simulador::AbrirLinea(Linea& l) {
  if (l.opciones.baudios <= 0 || l.opciones.giro.count() < 0) {
    error_ = "simplanta: the baud rate must be positive and the turnaround not negative";
    return false;
  }
  if (l.opciones.transporte != Transporte::Pty) {
    if (!l.opciones.enlace.empty()) {
      error_ = "simplanta: a TCP line has no device to link to " + l.opciones.enlace;
      return false;
    }
    if (l.opciones.puertoTcp < 0 || l.opciones.puertoTcp > 65535) {
      error_ = "simplanta: TCP port " + std::to_string(l.opciones.puertoTcp) + " out of 0..65535";
      return false;
    }
    bool rechazar;
    {
      std::lock_guard lock(l.mutexMandos);
      rechazar = l.mandos.rechazar;
    }
    // A line that refuses has no listener yet, but keeps the port it will listen on.
    if (!rechazar && !AbrirEscucha(l, error_)) return false;
    if (l.puerto == 0) l.puerto = l.opciones.puertoTcp;
    l.ruta = std::string(l.opciones.transporte == Transporte::ModbusTcp ? "tcp" : "rtu+tcp") +
             "://127.0.0.1:" + std::to_string(l.puerto);
    return true;
  }
  if (openpty(&l.maestro, &l.esclavo, nullptr, nullptr, nullptr) != 0) {
    error_ = ErrorSistema("simplanta: openpty");
    return false;
  }
  // Raw before the path is known to anyone, so the master's first bytes arrive unmangled.
  termios modo{};
  tcgetattr(l.esclavo, &modo);
  cfmakeraw(&modo);
  modo.c_cflag |= CLOCAL | CREAD;
  tcsetattr(l.esclavo, TCSANOW, &modo);
  fcntl(l.maestro, F_SETFD, FD_CLOEXEC);
  fcntl(l.esclavo, F_SETFD, FD_CLOEXEC);
  fcntl(l.maestro, F_SETFL, fcntl(l.maestro, F_GETFL) | O_NONBLOCK);
  char ruta[256];
  if (ttyname_r(l.esclavo, ruta, sizeof ruta) != 0) {
    error_ = ErrorSistema("simplanta: ttyname");
    return false;
  }
  l.ruta = ruta;
  if (!l.opciones.enlace.empty()) {
    struct stat st;
    // A link left by an earlier run is replaced; anything else at that name is not ours.
    if (lstat(l.opciones.enlace.c_str(), &st) == 0) {
      if (!S_ISLNK(st.st_mode)) {
        error_ = "simplanta: " + l.opciones.enlace + " exists and is not a symlink";
        return false;
      }
      unlink(l.opciones.enlace.c_str());
    }
    if (symlink(l.ruta.c_str(), l.opciones.enlace.c_str()) != 0) {
      error_ = ErrorSistema("simplanta: symlink " + l.opciones.enlace);
      return false;
    }
    l.enlazada = true;
  }
  // Our own slave descriptor is already open, so every close seen here is the master's.
  l.cierres = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (l.cierres < 0 || inotify_add_watch(l.cierres, l.ruta.c_str(),
                                         IN_OPEN | IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
    error_ = ErrorSistema("simplanta: inotify " + l.ruta);
    return false;
  }
  return true;
}

void Simulador::CerrarLinea(Linea& l) {
  if (l.enlazada && EsNuestroEnlace(l.opciones.enlace, l.ruta)) unlink(l.opciones.enlace.c_str());
  l.enlazada = false;
  if (l.cierres >= 0) close(l.cierres);
  if (l.maestro >= 0) close(l.maestro);
  if (l.esclavo >= 0) close(l.esclavo);
  for (int* fd : {&l.escucha, &l.cliente})
    if (*fd >= 0) close(*fd);
  l.maestro = l.esclavo = l.cierres = l.escucha = l.cliente = -1;
}

bool Simulador::ArrancarLinea(int indice) {
  Linea& l = *lineas_[indice];
  if (pipe2(l.despertar, O_CLOEXEC | O_NONBLOCK) != 0) {
    error_ = ErrorSistema("simplanta: pipe");
    return false;
  }
  if (!AbrirLinea(l)) return false;
  l.parar = false;
  if (l.opciones.transporte == Transporte::Pty) {
    l.hilo = std::thread(&Simulador::Servir, this, indice);
  } else {
    {
      std::lock_guard lock(l.mutexMandos);
      l.viva = true;
    }
    l.hilo = std::thread(&Simulador::ServirTcp, this, indice);
  }
  return true;
}

void Simulador::PararLinea(Linea& l) {
  l.parar = true;
  if (l.despertar[1] >= 0) {
    const char uno = 1;
    [[maybe_unused]] ssize_t n = write(l.despertar[1], &uno, 1);
  }
  if (l.hilo.joinable()) l.hilo.join();
  CerrarLinea(l);
  for (int& fd : l.despertar) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
}

bool Simulador::Iniciar(const std::vector<OpcionesLinea>& lineas) {
  error_.clear();
  if (!lineas_.empty()) {
    error_ = "simplanta: already running";
    return false;
  }
  if (lineas.empty() || lineas.size() > static_cast<size_t>(kLineas)) {
    error_ = "simplanta: one to " + std::to_string(kLineas) + " lines";
    return false;
  }
  // Every line exists before any thread starts: the threads look their line up in lineas_.
  for (const auto& opciones : lineas) {
    lineas_.push_back(std::make_unique<Linea>());
    lineas_.back()->opciones = opciones;
  }
  for (size_t i = 0; i < lineas_.size(); ++i) {
    if (!ArrancarLinea(static_cast<int>(i))) {
      Detener();
      return false;
    }
  }
  return true;
}

void Simulador::Detener() {
  for (auto& l : lineas_) PararLinea(*l);
  lineas_.clear();
}

bool Simulador::Reconectar(int linea) {
  error_.clear();
  if (linea < 0 || linea >= static_cast<int>(lineas_.size())) {
    error_ = "simplanta: no line " + std::to_string(linea);
    return false;
  }
  PararLinea(*lineas_[linea]);
  return ArrancarLinea(linea);
}

Simulador::Cierre Simulador::AtenderCierres(Linea& l) {
  alignas(inotify_event) char eventos[4096];
  Cierre visto = Cierre::Ninguno;
  ssize_t n;
  while ((n = read(l.cierres, eventos, sizeof eventos)) > 0) {
    for (ssize_t i = 0; i + static_cast<ssize_t>(sizeof(inotify_event)) <= n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(eventos + i);
      if (e->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) visto = Cierre::Cerrada;
      if ((e->mask & IN_OPEN) && visto != Cierre::Ninguno) visto = Cierre::Reabierta;
      i += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
    }
  }
  // A real wire keeps nothing for a master that was not listening.
  if (visto != Cierre::Ninguno) tcflush(l.esclavo, TCIFLUSH);
  return visto;
}

bool Simulador::EsperarHasta(Linea& l, Reloj::time_point hasta) {
  while (!l.parar) {
    const auto resta = std::chrono::ceil<std::chrono::microseconds>(hasta - Reloj::now());
    if (resta.count() <= 0) return true;
    pollfd fds[2] = {{l.cierres, POLLIN, 0}, {l.despertar[0], POLLIN, 0}};
    const timespec espera{static_cast<time_t>(resta.count() / 1'000'000),
                          static_cast<long>(resta.count() % 1'000'000 * 1000)};
    const int r = ppoll(fds, 2, &espera, nullptr);
    if (r < 0 && errno != EINTR) return false;
    if (r > 0 && fds[1].revents != 0) return false;
    if (r > 0 && AtenderCierres(l) != Cierre::Ninguno) return false;
  }
  return false;
}

void Simulador::Servir(int indice) {
  Linea& l = *lineas_[indice];
  const auto silencio = Silencio(l.opciones.baudios);
  Delimitador delimitador;
  Reloj::time_point libre{};  // when the line has finished the last reply
  uint8_t bytes[512];
  while (!l.parar) {
    pollfd fds[3] = {{l.maestro, POLLIN, 0}, {l.despertar[0], POLLIN, 0}, {l.cierres, POLLIN, 0}};
    const int r = poll(fds, 3, delimitador.Vacio() ? -1 : static_cast<int>(silencio.count()));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || fds[1].revents != 0) break;
    auto llegada = std::max(Reloj::now(), libre);
    if (fds[0].revents & POLLIN) {
      const ssize_t n = read(l.maestro, bytes, sizeof bytes);
      if (n > 0) delimitador.Agregar(std::span(bytes, static_cast<size_t>(n)));
    } else if (fds[0].revents != 0) {
      // Nobody holds the slave side (cannot happen while ours is open): do not spin.
      std::this_thread::sleep_for(silencio);
      continue;
    }
    // Requests from a master that has closed since are served, but nobody hears the reply;
    // a master that opened the line again since is the one that sent them.
    const bool oyente = fds[2].revents == 0 || AtenderCierres(l) != Cierre::Cerrada;
    while (auto trama = delimitador.Siguiente(r == 0 || !oyente)) {
      libre = Responder(indice, *trama, llegada, oyente);
      llegada = std::max(llegada, libre);
    }
  }
}

std::optional<Respuesta> Simulador::Atender(int indice, const std::vector<uint8_t>& pedido,
                                            Reloj::time_point llegada, Tiempos& tiempos) {
  const OpcionesLinea& o = lineas_[indice]->opciones;
  auto respuesta = planta_.Atender(indice, pedido);
  if (observador_)
    observador_(indice, pedido, respuesta ? respuesta->bytes : std::vector<uint8_t>{});
  // The master's write lands at once on a pty or a socket; the wire would have taken the
  // request's length.
  tiempos.finPedido = llegada + Decimas(10 * static_cast<int64_t>(pedido.size()), o.baudios);
  tiempos.inicio = respuesta && respuesta->demora.count() > 0
                       ? llegada + respuesta->demora
                       : tiempos.finPedido + Decimas(35, o.baudios) + o.giro;
  tiempos.fin =
      respuesta
          ? tiempos.inicio + Decimas(10 * static_cast<int64_t>(respuesta->bytes.size()), o.baudios)
          : tiempos.finPedido;
  return respuesta;
}

Reloj::time_point Simulador::Responder(int indice, const std::vector<uint8_t>& pedido,
                                       Reloj::time_point llegada, bool oyente) {
  Linea& l = *lineas_[indice];
  Tiempos t;
  auto respuesta = Atender(indice, pedido, llegada, t);
  if (!respuesta || !oyente) return t.finPedido;
  const auto& salida = respuesta->bytes;
  for (size_t k = 0; k < salida.size(); ++k) {
    // Each byte at the instant its tenth bit ends, all reckoned from one start: no drift.
    // A master that closes its device meanwhile gets the rest of the reply no more.
    if (!EsperarHasta(l, t.inicio + Decimas(10 * static_cast<int64_t>(k + 1), l.opciones.baudios)))
      break;
    // A full input queue loses the byte, as a line that nobody reads would.
    [[maybe_unused]] ssize_t n = write(l.maestro, &salida[k], 1);
  }
  return t.fin;
}

}  // namespace simplanta
