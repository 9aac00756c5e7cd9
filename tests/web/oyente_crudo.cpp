#include "tests/web/oyente_crudo.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace zunel::prueba {
namespace {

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
  std::string cuerpo = Desarmar(bytes.substr(0, fin + 4)).Cabecera("Content-Length");
  return fin + 4 + (cuerpo.empty() ? 0 : std::stoul(cuerpo));
}

}  // namespace

OyenteCrudo::OyenteCrudo(std::optional<std::string> respuesta) : respuesta_(std::move(respuesta)) {
  oyente_ = AbrirLoopback(puerto_);
  listen(oyente_, 8);
  hilo_ = std::thread([this] { Atender(); });
}

OyenteCrudo::~OyenteCrudo() {
  fin_ = true;
  hilo_.join();
  close(oyente_);
}

std::string OyenteCrudo::Peticion() const {
  std::lock_guard bloqueo(mutex_);
  return peticion_;
}

bool OyenteCrudo::EsperarLectura(int descriptor) {
  // Short polls, so that the destructor never waits long for the thread.
  pollfd p{descriptor, POLLIN, 0};
  while (!fin_) {
    if (poll(&p, 1, 20) > 0) return true;
  }
  return false;
}

void OyenteCrudo::Atender() {
  while (EsperarLectura(oyente_)) {
    int conexion = accept4(oyente_, nullptr, nullptr, SOCK_CLOEXEC);
    if (conexion < 0) continue;
    Conversar(conexion);
    close(conexion);
  }
}

void OyenteCrudo::Conversar(int conexion) {
  std::string recibido;
  char bloque[4096];
  for (size_t largo = 0; (largo = LargoPeticion(recibido)) == 0 || recibido.size() < largo;) {
    if (!EsperarLectura(conexion)) return;
    ssize_t n = recv(conexion, bloque, sizeof bloque, 0);
    if (n <= 0) return;
    recibido.append(bloque, static_cast<size_t>(n));
  }
  {
    std::lock_guard bloqueo(mutex_);
    peticion_ = recibido;
  }
  if (!respuesta_) {
    while (EsperarLectura(conexion)) {
      if (recv(conexion, bloque, sizeof bloque, 0) <= 0) return;
    }
    return;
  }
  for (size_t enviado = 0; enviado < respuesta_->size();) {
    ssize_t n =
        send(conexion, respuesta_->data() + enviado, respuesta_->size() - enviado, MSG_NOSIGNAL);
    if (n <= 0) return;
    enviado += static_cast<size_t>(n);
  }
  shutdown(conexion, SHUT_WR);
}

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
