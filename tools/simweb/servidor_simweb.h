#pragma once
// simweb: the web application's two pages on loopback, for development and tests.
// POST /zq/vb2php.php records a time stamp; a GET answers the last one.
// POST <base>/gateway/exec.php checks the token and runs the SQL on the plant database.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/simweb/base_planta.h"

namespace zunel::simweb {

struct OpcionesSimweb {
  std::string Direccion = "127.0.0.1";
  int Puerto = 0;  // 0: any free port
  std::string BaseDatos = "simweb.db";
  std::string RutaBase = "./zq2";
  std::string Token;
};

inline constexpr const char* kPaginaFecha = "/zq/vb2php.php";
// A long demo or a runaway poster must not grow the server without end.
inline constexpr size_t kMaximoFechas = 1000;
inline constexpr size_t kMaximoCuerpo = size_t{1} << 20;  // larger bodies get 413

// "./zq2" and the like as an absolute path without a trailing "/": "/zq2".
std::string RutaAbsoluta(std::string ruta);

struct RespuestaPagina {
  int Estado;
  std::string Texto;  // UTF-8
};

// The gateway page for one request body, as it arrives (Windows-1252, nothing percent-encoded).
RespuestaPagina AtenderGateway(const std::string& cuerpo, const std::string& token,
                               BasePlanta& base);

class ServidorSimweb {
 public:
  explicit ServidorSimweb(OpcionesSimweb opciones);
  ~ServidorSimweb();

  // Opens the database and binds the port; an error text on failure.
  std::optional<std::string> Abrir();
  int Puerto() const { return puerto_; }
  std::string RutaGateway() const;

  // Serves until Detener, which any thread may call.
  void Atender();
  void Detener();

  // The form data of the last kMaximoFechas time-stamp posts, oldest first.
  std::vector<std::string> Fechas() const;

  // One line per request, for the console; never holds the token.
  std::function<void(const std::string&)> Anotar;

 private:
  struct Estado;
  OpcionesSimweb opciones_;
  std::unique_ptr<Estado> estado_;
  int puerto_ = 0;
  std::atomic<bool> atendiendo_{false};
  std::atomic<bool> detenido_{false};
};

}  // namespace zunel::simweb
