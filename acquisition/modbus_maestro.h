#pragma once
// Modbus RTU master: reads (function 3) and writes (function 16), each line carrying one
// transaction at a time on its own state machine. Nothing here waits: a transaction's end is
// handed to its caller on the event loop.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "acquisition/diagnostico_lineas.h"
#include "acquisition/direccion_modulo.h"
#include "acquisition/estado_ciclo.h"
#include "acquisition/linea_modbus.h"
#include "acquisition/puertos.h"
#include "acquisition/resultado_transaccion.h"
#include "acquisition/trama_modbus.h"
#include "platform/reloj.h"

namespace zunel {

class MaestroModbus final : public UsoLineas {
 public:
  // Longest wait for a complete reply; a complete reply ends the wait at once. The defaults of
  // the settings ventana_lectura and ventana_escritura.
  static constexpr std::chrono::milliseconds kVentanaLectura{70};
  static constexpr std::chrono::milliseconds kVentanaEscritura{170};
  // Through a gateway, reads and writes alike: the serial transaction plus the network. The
  // default of the setting ventana_red.
  static constexpr std::chrono::milliseconds kVentanaRed{500};

  // A read's end: each value as a read of that register alone would give it, every one -555
  // when the request failed; `rechazada` when the slave refused the run as such (exception 02
  // or 03 to more than one register), with no message: it serves one register at a time.
  using AlLeer = std::function<void(std::span<const int32_t> valores, bool rechazada)>;
  // A write's end: -555 when the reply is not the whole echo, else reply bytes 4 and 5.
  using AlEscribir = std::function<void(int32_t eco)>;

  MaestroModbus(Puertos& puertos, Reloj& reloj, const EstadoCiclo& estado,
                DiagnosticoLineas& diagnostico);
  ~MaestroModbus() override;

  void FijarVentanas(std::chrono::milliseconds lectura, std::chrono::milliseconds escritura) {
    ventanaLectura_ = lectura;
    ventanaEscritura_ = escritura;
  }
  std::chrono::milliseconds VentanaLectura() const { return ventanaLectura_; }
  std::chrono::milliseconds VentanaEscritura() const { return ventanaEscritura_; }
  void FijarVentanaRed(std::chrono::milliseconds v) { ventanaRed_ = v; }
  std::chrono::milliseconds VentanaRed() const { return ventanaRed_; }
  void FijarVentanaTardia(std::chrono::milliseconds v);

  // A read that needs no line: simulated, one that no line can carry, or one the ending
  // refuses. True, with its values and messages given, when it was one of these; false, with
  // nothing done, when it needs a line.
  bool LeerSinLinea(int32_t direccion, int32_t registro, int32_t cantidad,
                    std::span<int32_t> valores, bool& rechazada);
  // The request of a read that needs a line, for the source that offers it to that line.
  Peticion PeticionLectura(int32_t direccion, int32_t registro, int32_t cantidad, AlLeer alLeer);
  // Any read, queued on its line between two transactions; `alLeer` runs on the event loop,
  // never inside this call.
  void Leer(int32_t direccion, int32_t registro, int32_t cantidad, AlLeer alLeer);
  void Escribir(int32_t direccion, int32_t registro, int32_t cantidad, int16_t valor,
                AlEscribir alEscribir);

  ResultadoTransaccion UltimoResultado() const { return ultimo_; }
  LineaModbus& Linea(int linea) { return *lineas_[IndiceLinea(linea)]; }
  // The line (0 to 7) that a configured address is polled on; -1 when no line can carry it.
  static int LineaDeDireccion(int32_t direccion) {
    const auto d = DestinoDe(direccion);
    return d ? d->linea : -1;
  }
  // The ending: what is on the lines or queued for them ends as Cerrando.
  void Detener();
  // Runs `accion` on the event loop, after what was handed over before it: the end of what
  // needed no line is never given inside the call that asked for it.
  void Despues(std::function<void()> accion);

  bool EnTransaccion(int linea) const override;
  // The reply window of a request on that line.
  std::chrono::milliseconds VentanaDe(int linea, bool escritura);
  void Reabierta(int linea) override;

 private:
  void Terminada(int32_t direccion, size_t cantidad, ResultadoTransaccion r,
                 const std::vector<uint8_t>& respuesta, std::span<int32_t> valores,
                 bool& rechazada);
  Puertos& puertos_;
  Reloj& reloj_;
  const EstadoCiclo& estado_;
  std::chrono::milliseconds ventanaLectura_ = kVentanaLectura;
  std::chrono::milliseconds ventanaEscritura_ = kVentanaEscritura;
  std::chrono::milliseconds ventanaRed_ = kVentanaRed;
  ResultadoTransaccion ultimo_ = ResultadoTransaccion::Correcta;
  std::array<std::unique_ptr<LineaModbus>, kLineas> lineas_;
  std::deque<std::function<void()>> despues_;
  Alarma alarmaDespues_;
};

}  // namespace zunel
