#pragma once
// What the lines and the modules on them did since start or since the counters were reset:
// plain counters, updated where each transaction ends and read by the diagnostics window.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "acquisition/direccion_modulo.h"
#include "acquisition/monitor_tramas.h"
#include "acquisition/registro_eventos.h"
#include "acquisition/resultado_transaccion.h"
#include "platform/reloj.h"

namespace zunel {

// One transaction as the master saw it.
struct InformeTransaccion {
  int linea = 0;
  int32_t direccion = 0;  // configured module address
  std::span<const uint8_t> pedido, respuesta;
  ResultadoTransaccion resultado = ResultadoTransaccion::SinRespuesta;
  Reloj::Instante inicio, finPedido, ultimoByte, fin;
};

struct DiagnosticoModulo {
  bool visto = false;
  int linea = 0;
  int esclavo = 0;
  std::array<int16_t, 4> tipos{};  // the type codes it was read as, in order of first use
  int numTipos = 0;
  uint64_t pedidos = 0, buenas = 0;
  // Failures by kind. A closed line or a failed write counts as no reply.
  uint64_t sinRespuesta = 0, corta = 0, crcOCuenta = 0, otroEsclavoOFuncion = 0, excepciones = 0;
  int codigoExcepcion = -1;  // of the last exception
  uint64_t bytesTardios = 0;
  // Reply time, end of request to last byte, of the replies that answered.
  uint64_t respuestasMedidas = 0;
  int64_t tiempoUltimoUs = 0, tiempoSumaUs = 0, tiempoMaximoUs = 0;
  bool hayBuena = false;
  Reloj::Instante ultimaBuena{};
  bool hayValor = false;
  int32_t ultimoValor = 0;  // what the last point reading gave, -555 included
  bool avisadoTardio = false;
  Reloj::Instante avisoTardio{};
  // Left out of the cycles after failing cycle after cycle, until it answers again.
  bool enEspera = false;
};

struct DiagnosticoLinea {
  struct Segundo {
    int64_t segundo = -1;
    uint32_t transacciones = 0;
    uint64_t bytes = 0;
    int64_t ocupadoUs = 0;
  };
  std::array<Segundo, 60> minuto{};
  uint64_t transacciones = 0;
  uint64_t bytesRuido = 0;  // bytes that were no frame of a polled slave
  bool avisadoRuido = false;
  Reloj::Instante avisoRuido{};
  int aperturas = 0;
  int reaperturas = 0;
  bool abiertaAlgunaVez = false;
  std::string ultimoErrorApertura;
};

// A line's load over the last minute (over the time since reset when that is shorter).
struct CargaLinea {
  double transaccionesPorSegundo = 0;
  double bytesPorSegundo = 0;
  double ocupacion = 0;  // share of the time, 0 to 1
};

class DiagnosticoLineas {
 public:
  static constexpr int32_t kMaximaDireccion = kMaximaDireccionModulo;
  static constexpr std::chrono::hours kIntervaloAviso{1};

  DiagnosticoLineas(Reloj& reloj, RegistroEventos& registro);

  void Transaccion(const InformeTransaccion& t);
  // Bytes that were no reply to the request on the line: the late reply of the module at
  // `direccion`, or noise when it is 0.
  void Tardios(int linea, int32_t direccion, std::span<const uint8_t> bytes,
               Reloj::Instante cuando);
  // The module is left out of the cycles (or polled again).
  void EnEspera(int32_t direccion, bool enEspera);
  // A point reading's outcome, for the module's types and last value.
  void Punto(int32_t direccion, int32_t tipo, int32_t valor);
  void Apertura(int linea, bool abierta, const std::string& error);
  // "Reiniciar contadores": every counter starts again; the last open error stays.
  void Reiniciar();

  // The modules read since start or reset, in address order.
  std::vector<int32_t> Direcciones() const;
  const DiagnosticoModulo& Modulo(int32_t direccion) const;
  const DiagnosticoLinea& Linea(int linea) const { return lineas_[IndiceLinea(linea)]; }
  CargaLinea Carga(int linea, Reloj::Instante ahora) const;

  MonitorTramas monitor;

 private:
  DiagnosticoModulo& ModuloDe(int32_t direccion);

  Reloj& reloj_;
  RegistroEventos& registro_;
  std::array<DiagnosticoModulo, kMaximaDireccion + 1> modulos_{};
  std::array<DiagnosticoLinea, kLineas> lineas_{};
  Reloj::Instante desde_;
};

}  // namespace zunel
