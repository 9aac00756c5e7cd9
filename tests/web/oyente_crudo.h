#pragma once
// A loopback peer that records the exact bytes of each request and answers with raw bytes of
// the test's choosing, or never answers at all.

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zunel::prueba {

class OyenteCrudo {
 public:
  // Once a request has arrived whole, sends `respuesta` and closes; std::nullopt keeps the
  // connection open without a word until the listener ends.
  explicit OyenteCrudo(std::optional<std::string> respuesta);
  ~OyenteCrudo();
  OyenteCrudo(const OyenteCrudo&) = delete;
  OyenteCrudo& operator=(const OyenteCrudo&) = delete;

  int Puerto() const { return puerto_; }
  // The bytes of the last request read whole.
  std::string Peticion() const;

 private:
  void Atender();
  void Conversar(int conexion);
  bool EsperarLectura(int descriptor);

  std::optional<std::string> respuesta_;
  int oyente_ = -1;
  int puerto_ = 0;
  std::atomic<bool> fin_{false};
  mutable std::mutex mutex_;
  std::string peticion_;
  std::thread hilo_;
};

// A loopback port where nothing listens.
int PuertoCerrado();

// A request split into its parts.
struct PeticionLeida {
  std::string LineaPeticion;
  std::vector<std::pair<std::string, std::string>> Cabeceras;
  std::string Cuerpo;
  std::string Cabecera(const std::string& nombre) const;  // "" when absent
};
PeticionLeida Desarmar(const std::string& bytes);

}  // namespace zunel::prueba
