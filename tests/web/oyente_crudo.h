#pragma once
// A loopback peer that records the exact bytes of each request and answers with raw bytes of
// the test's choosing, late, never, or without end.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace zunel::prueba {

enum class Conducta {
  Responder,  // sends the reply and closes
  Callar,     // holds the connection without a word
  Retener,    // holds each request until Soltar(), then sends the reply and closes
  Inundar,    // sends the reply as the head, then body bytes without end until the peer leaves
};

// What holds a connection lets go of it after kGuardia without a word, and what waits gives up
// after it: the bound is there only so that a fault fails its test instead of hanging it.
inline constexpr std::chrono::seconds kGuardia{20};

class OyenteCrudo {
 public:
  // Once a request has arrived whole, sends `respuesta` and closes; std::nullopt keeps the
  // connection open without a word until the listener ends.
  explicit OyenteCrudo(std::optional<std::string> respuesta);
  OyenteCrudo(Conducta conducta, std::string respuesta);
  ~OyenteCrudo();
  OyenteCrudo(const OyenteCrudo&) = delete;
  OyenteCrudo& operator=(const OyenteCrudo&) = delete;

  int Puerto() const { return puerto_; }
  // The bytes of the last request read whole.
  std::string Peticion() const;
  int Peticiones() const;
  // A request is being held: read whole, neither answered nor left by the peer.
  bool Reteniendo() const { return reteniendo_; }
  // Body bytes sent so far by Inundar, over all conversations.
  size_t Enviados() const;
  // Retener answers the request it holds and every later one.
  void Soltar();

  // Each waits until its count is reached: requests read whole, and conversations the peer
  // ended while this side still held or streamed. False when not reached within kGuardia.
  bool EsperarPeticiones(int n) const;
  bool EsperarAbandonos(int n) const;

 private:
  void Atender();
  void Conversar(int conexion);
  void Retener(int conexion);
  void Inundar(int conexion);
  bool Enviar(int conexion, const std::string& bytes);
  bool Esperar(int descriptor, short eventos);
  void Abandonada();
  bool EsperarCuenta(const int& cuenta, int n) const;

  Conducta conducta_;
  std::string respuesta_;
  int oyente_ = -1;
  int puerto_ = 0;
  std::atomic<bool> fin_{false};
  std::atomic<bool> soltado_{false};
  std::atomic<bool> reteniendo_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable aviso_;
  std::string peticion_;
  int peticiones_ = 0;
  int abandonos_ = 0;
  size_t enviados_ = 0;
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
