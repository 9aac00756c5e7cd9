#pragma once
// simweb's server on a free loopback port, served from a thread for the length of a test.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>

#include "tools/simweb/servidor_simweb.h"

namespace zunel::prueba {

inline constexpr const char* kTokenPrueba = "0123456789abcdef0123456789abcdef";

class SimwebEnHilo {
 public:
  explicit SimwebEnHilo(const std::filesystem::path& baseDatos)
      : servidor_({"127.0.0.1", 0, baseDatos.string(), "./zq2", kTokenPrueba}) {
    if (auto error = servidor_.Abrir()) throw std::runtime_error(*error);
    hilo_ = std::thread([this] { servidor_.Atender(); });
  }
  ~SimwebEnHilo() {
    servidor_.Detener();
    hilo_.join();
  }
  SimwebEnHilo(const SimwebEnHilo&) = delete;
  SimwebEnHilo& operator=(const SimwebEnHilo&) = delete;

  int Puerto() const { return servidor_.Puerto(); }
  simweb::ServidorSimweb& Servidor() { return servidor_; }

 private:
  simweb::ServidorSimweb servidor_;
  std::thread hilo_;
};

}  // namespace zunel::prueba
