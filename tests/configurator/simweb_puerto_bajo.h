#pragma once
// simweb in a thread on a port that mirafen's port field takes. The field refuses ports above
// 32767 while the kernel hands out free ports above that, and simweb's listener shares a port
// with any other listener of the same user. So each test process gets a loopback address of its
// own, derived from its process id, and a port there that a plain probe finds free.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "tests/web/simweb_en_hilo.h"
#include "tools/simweb/servidor_simweb.h"

namespace zunel::prueba {

class SimwebPuertoBajo {
 public:
  explicit SimwebPuertoBajo(const std::filesystem::path& baseDatos) {
    const unsigned pid = static_cast<unsigned>(getpid());
    // Every bit of the id counts (two ids one apart must not share an address); the second
    // byte stays within 1..254, so the address is never 127.0.0.0 nor the broadcast one.
    direccion_ = "127." + std::to_string(1 + ((pid >> 16) & 0xff) % 254) + "." +
                 std::to_string((pid >> 8) & 0xff) + "." + std::to_string(pid & 0xff);
    for (int puerto = 18080; puerto < 18180 && !servidor_; ++puerto) {
      if (!Libre(puerto)) continue;
      auto servidor = std::make_unique<simweb::ServidorSimweb>(
          simweb::OpcionesSimweb{direccion_, puerto, baseDatos.string(), "./zq2", kTokenPrueba});
      if (!servidor->Abrir()) servidor_ = std::move(servidor);
    }
    if (!servidor_) throw std::runtime_error("no free low port on " + direccion_);
    hilo_ = std::thread([this] { servidor_->Atender(); });
  }
  ~SimwebPuertoBajo() {
    servidor_->Detener();
    hilo_.join();
  }
  SimwebPuertoBajo(const SimwebPuertoBajo&) = delete;
  SimwebPuertoBajo& operator=(const SimwebPuertoBajo&) = delete;

  const std::string& Direccion() const { return direccion_; }
  int Puerto() const { return servidor_->Puerto(); }

 private:
  bool Libre(int puerto) const {
    int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_port = htons(static_cast<uint16_t>(puerto));
    inet_pton(AF_INET, direccion_.c_str(), &dir.sin_addr);
    const bool libre = bind(s, reinterpret_cast<sockaddr*>(&dir), sizeof dir) == 0;
    close(s);
    return libre;
  }

  std::string direccion_;
  std::unique_ptr<simweb::ServidorSimweb> servidor_;
  std::thread hilo_;
};

}  // namespace zunel::prueba
