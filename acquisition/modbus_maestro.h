#pragma once
// Modbus RTU master: one read (function 3) and one write (function 16) transaction at a time.

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

#include "acquisition/estado_ciclo.h"
#include "acquisition/puertos.h"
#include "acquisition/trama_modbus.h"
#include "platform/interfaz_usuario.h"
#include "platform/reloj.h"

namespace zunel {

// How the last transaction ended, beyond the -555 that callers see.
enum class ResultadoTransaccion {
  Correcta,
  Simulada,
  DireccionInvalida,  // not representable on a line: no request sent
  Cerrando,           // the program is ending: no request sent
  LineaCerrada,
  ErrorEscritura,
  SinRespuesta,
  OtroEsclavo,
  OtraFuncion,
  Excepcion,
  Corta,
  Sobrante,
  CrcIncorrecto,
  CuentaIncorrecta,
  EcoIncorrecto,
};

class MaestroModbus {
 public:
  // Longest wait for a complete reply; a complete reply ends the wait at once.
  static constexpr std::chrono::milliseconds kVentanaLectura{70};
  static constexpr std::chrono::milliseconds kVentanaEscritura{170};

  MaestroModbus(Puertos& puertos, Reloj& reloj, InterfazUsuario& ui, const EstadoCiclo& estado);

  // The register value within -30000..30000, or -555. `respuesta` gets the raw reply bytes
  // (untouched by a simulated read).
  int32_t LeerRegistro(int32_t direccion, int32_t registro, int32_t cantidad,
                       std::vector<uint8_t>& respuesta);
  // -555 when the reply does not echo address and function, else reply bytes 4 and 5 unsigned.
  int32_t EscribirRegistro(int32_t direccion, int32_t registro, int32_t cantidad, int16_t valor,
                           std::vector<uint8_t>& respuesta);

  ResultadoTransaccion UltimoResultado() const { return ultimo_; }

  // The line (0 or 1) that a configured address is polled on; -1 when no line can carry it.
  static int LineaDeDireccion(int32_t direccion);

 private:
  struct Destino {
    int linea;
    uint8_t esclavo;
  };
  static bool Separar(int32_t direccion, Destino& destino);
  // Sends the request and reads its reply by length within the window. No window events run.
  ResultadoTransaccion Transaccion(int linea, const std::vector<uint8_t>& pedido,
                                   std::chrono::microseconds ventana,
                                   std::vector<uint8_t>& respuesta);
  std::chrono::microseconds Silencio(int linea) const;
  void EsperarSilencio(int linea);
  // Appends what arrives until a stretch of `tramo` brings nothing or `limite` has passed.
  void Escuchar(LineaSerie& l, std::vector<uint8_t>& respuesta, Reloj::Instante limite,
                std::chrono::microseconds tramo);

  Puertos& puertos_;
  Reloj& reloj_;
  InterfazUsuario& ui_;
  const EstadoCiclo& estado_;
  ResultadoTransaccion ultimo_ = ResultadoTransaccion::Correcta;
  std::array<Reloj::Instante, 2> finUltimaTrama_{};
  // The last transaction on the line ended without its reply, which may still be on its way.
  std::array<bool, 2> lineaDudosa_{};
};

}  // namespace zunel
