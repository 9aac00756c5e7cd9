#pragma once
// One blocking HTTP POST: the only exchange the programs make with a web server.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zunel {

struct PeticionHttp {
  std::string Servidor;  // host name or address
  uint16_t Puerto = 80;
  std::string Ruta;  // absolute request target, put on the request line as it stands
  // "Name: value" lines. Besides Host and Content-Length, these are the only headers sent.
  std::vector<std::string> Cabeceras;
  std::string Cuerpo;  // bytes, sent as they are
  std::chrono::milliseconds EsperaConexion{2000};
  std::chrono::milliseconds EsperaTotal{4000};
};

struct RespuestaHttp {
  bool Respondio = false;  // a status line arrived, whatever its code
  bool Completa = false;   // the whole response was read without a fault
  int Estado = 0;          // HTTP status code; 0 without a response
  std::string Cuerpo;      // the bytes read, all of them even when not complete
};

class ClienteHttp {
 public:
  virtual ~ClienteHttp() = default;
  // Never throws; every failure shows in the result.
  virtual RespuestaHttp Post(const PeticionHttp& peticion) = 0;
};

}  // namespace zunel
