#include "tests/support/servidor_libmodbus.h"

#include <fcntl.h>
#include <modbus/modbus.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>

namespace zunel::prueba {

namespace {

struct LiberarMapa {
  void operator()(modbus_mapping_t* m) const { modbus_mapping_free(m); }
};
using Mapa = std::unique_ptr<modbus_mapping_t, LiberarMapa>;

std::string ErrorSistema(const std::string& que) {
  return "servidor_libmodbus: " + que + ": " + std::strerror(errno);
}

void Cerrar(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

enum class Espera { Legible, Despertado };

// Waits for `fd` without a timeout; the wake-up pipe is what lets Detener end the wait.
Espera Esperar(int fd, int despertar) {
  for (;;) {
    pollfd fds[2] = {{fd, POLLIN, 0}, {despertar, POLLIN, 0}};
    if (poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      return Espera::Despertado;  // nothing sensible left to wait for
    }
    if (fds[1].revents != 0) return Espera::Despertado;
    // Hang-ups and errors count as readable: the read that follows reports them.
    if (fds[0].revents != 0) return Espera::Legible;
  }
}

}  // namespace

struct ServidorLibmodbus::Estado {
  // Guards everything below it that the test thread reads or writes.
  mutable std::mutex mutex;
  std::array<Mapa, 256> mapas;  // null: a unit never added
  std::array<bool, 256> excepcion{};
  std::array<int, 256> pedidos{};
  Desconocidas desconocidas = Desconocidas::Excepcion0B;

  // Set up before the thread starts and released after it ends; only the thread uses them.
  modbus_t* ctx = nullptr;
  int escucha = -1;
  int despertar[2] = {-1, -1};
  std::thread hilo;
};

ServidorLibmodbus::ServidorLibmodbus() : estado_(std::make_unique<Estado>()) {}

ServidorLibmodbus::~ServidorLibmodbus() {
  Detener();
}

bool ServidorLibmodbus::Iniciar(uint16_t puerto) {
  Estado& e = *estado_;
  if (e.hilo.joinable()) {
    error_ = "servidor_libmodbus: already running";
    return false;
  }
  error_.clear();
  auto fallar = [&](std::string texto) {
    error_ = std::move(texto);
    Cerrar(e.escucha);
    Cerrar(e.despertar[0]);
    Cerrar(e.despertar[1]);
    if (e.ctx) modbus_free(e.ctx);
    e.ctx = nullptr;
    return false;
  };
  e.ctx = modbus_new_tcp("127.0.0.1", puerto);
  if (!e.ctx)
    return fallar(std::string("servidor_libmodbus: modbus_new_tcp: ") + modbus_strerror(errno));
  e.escucha = modbus_tcp_listen(e.ctx, 8);
  if (e.escucha < 0) {
    return fallar("servidor_libmodbus: modbus_tcp_listen on port " + std::to_string(puerto) + ": " +
                  modbus_strerror(errno));
  }
  // Non-blocking, so that a client gone between poll and accept cannot block the thread.
  const int banderas = fcntl(e.escucha, F_GETFL);
  if (banderas < 0 || fcntl(e.escucha, F_SETFL, banderas | O_NONBLOCK) < 0) {
    return fallar(ErrorSistema("fcntl"));
  }
  sockaddr_in direccion{};
  socklen_t largo = sizeof direccion;
  if (getsockname(e.escucha, reinterpret_cast<sockaddr*>(&direccion), &largo) < 0) {
    return fallar(ErrorSistema("getsockname"));
  }
  if (pipe2(e.despertar, O_CLOEXEC | O_NONBLOCK) < 0) return fallar(ErrorSistema("pipe2"));
  puerto_ = ntohs(direccion.sin_port);
  e.hilo = std::thread([this] { Servir(); });
  return true;
}

void ServidorLibmodbus::AgregarUnidad(uint8_t unidad) {
  std::lock_guard bloqueo(estado_->mutex);
  auto& mapa = estado_->mapas[unidad];
  if (!mapa) mapa.reset(modbus_mapping_new(0, 0, kRegistros, 0));
}

void ServidorLibmodbus::FijarRegistro(uint8_t unidad, uint16_t registro, uint16_t valor) {
  std::lock_guard bloqueo(estado_->mutex);
  auto& mapa = estado_->mapas[unidad];
  if (mapa && registro < kRegistros) mapa->tab_registers[registro] = valor;
}

std::optional<uint16_t> ServidorLibmodbus::Registro(uint8_t unidad, uint16_t registro) const {
  std::lock_guard bloqueo(estado_->mutex);
  const auto& mapa = estado_->mapas[unidad];
  if (!mapa || registro >= kRegistros) return std::nullopt;
  return mapa->tab_registers[registro];
}

void ServidorLibmodbus::FijarDesconocidas(Desconocidas d) {
  std::lock_guard bloqueo(estado_->mutex);
  estado_->desconocidas = d;
}

void ServidorLibmodbus::FijarExcepcion(uint8_t unidad, bool siempre) {
  std::lock_guard bloqueo(estado_->mutex);
  estado_->excepcion[unidad] = siempre;
}

int ServidorLibmodbus::Pedidos(uint8_t unidad) const {
  std::lock_guard bloqueo(estado_->mutex);
  return estado_->pedidos[unidad];
}

void ServidorLibmodbus::Detener() {
  Estado& e = *estado_;
  if (!e.hilo.joinable()) return;
  const char uno = 1;
  [[maybe_unused]] ssize_t n = write(e.despertar[1], &uno, 1);
  e.hilo.join();
  Cerrar(e.escucha);
  Cerrar(e.despertar[0]);
  Cerrar(e.despertar[1]);
  modbus_free(e.ctx);
  e.ctx = nullptr;
}

void ServidorLibmodbus::Servir() {
  Estado& e = *estado_;
  for (;;) {
    if (Esperar(e.escucha, e.despertar[0]) == Espera::Despertado) return;
    int cliente = accept4(e.escucha, nullptr, nullptr, SOCK_CLOEXEC);
    if (cliente < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR || errno == ECONNABORTED ||
          errno == EPROTO) {
        continue;
      }
      return;  // the listening socket is broken: waiting on it again would spin
    }
    // Masters write a whole frame at once; answers should not wait for Nagle.
    const int si = 1;
    setsockopt(cliente, IPPROTO_TCP, TCP_NODELAY, &si, sizeof si);
    modbus_set_socket(e.ctx, cliente);
    Espera espera;
    while ((espera = Esperar(cliente, e.despertar[0])) == Espera::Legible) {
      uint8_t consulta[MODBUS_TCP_MAX_ADU_LENGTH];
      const int largo = modbus_receive(e.ctx, consulta);
      // The client closed, or sent what is not a frame: serve the next one, as libmodbus's
      // own servers do.
      if (largo < 0) break;
      if (largo > 0) Responder(consulta, largo);
    }
    modbus_set_socket(e.ctx, -1);
    Cerrar(cliente);
    if (espera == Espera::Despertado) return;
  }
}

void ServidorLibmodbus::Responder(const uint8_t* consulta, int largo) {
  Estado& e = *estado_;
  // libmodbus's TCP backend takes every unit id; the MBAP header's last byte names the unit.
  const uint8_t unidad = consulta[6];
  std::lock_guard bloqueo(e.mutex);
  ++e.pedidos[unidad];
  if (e.excepcion[unidad]) {
    modbus_reply_exception(e.ctx, consulta, MODBUS_EXCEPTION_SLAVE_OR_SERVER_FAILURE);
  } else if (!e.mapas[unidad]) {
    if (e.desconocidas == Desconocidas::Excepcion0B) {
      modbus_reply_exception(e.ctx, consulta, MODBUS_EXCEPTION_GATEWAY_TARGET);
    }
  } else {
    modbus_reply(e.ctx, consulta, largo, e.mapas[unidad].get());
  }
}

}  // namespace zunel::prueba
