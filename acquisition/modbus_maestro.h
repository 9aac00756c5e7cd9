#pragma once
// Modbus RTU master: one read (function 3) and one write (function 16) transaction at a time.

#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "acquisition/diagnostico_lineas.h"
#include "acquisition/estado_ciclo.h"
#include "acquisition/puertos.h"
#include "acquisition/resultado_transaccion.h"
#include "acquisition/trama_modbus.h"
#include "platform/interfaz_usuario.h"
#include "platform/reloj.h"

namespace zunel {

class MaestroModbus {
 public:
  // Longest wait for a complete reply; a complete reply ends the wait at once. The defaults of
  // the settings ventana_lectura and ventana_escritura.
  static constexpr std::chrono::milliseconds kVentanaLectura{70};
  static constexpr std::chrono::milliseconds kVentanaEscritura{170};

  MaestroModbus(Puertos& puertos, Reloj& reloj, InterfazUsuario& ui, const EstadoCiclo& estado,
                DiagnosticoLineas& diagnostico);

  void FijarVentanas(std::chrono::milliseconds lectura, std::chrono::milliseconds escritura) {
    ventanaLectura_ = lectura;
    ventanaEscritura_ = escritura;
  }
  std::chrono::milliseconds VentanaLectura() const { return ventanaLectura_; }
  std::chrono::milliseconds VentanaEscritura() const { return ventanaEscritura_; }

  // The register value within -30000..30000, or -555. `respuesta` gets the raw reply bytes
  // (untouched by a simulated read).
  int32_t LeerRegistro(int32_t direccion, int32_t registro, int32_t cantidad,
                       std::vector<uint8_t>& respuesta);
  // Reads `valores.size()` neighbouring registers from `registro` in one request; each value as
  // LeerRegistro would give it alone, every one -555 when the request fails. False, with no
  // message and every value -555, when the slave refuses the run as such (exception 02 or 03):
  // it can only be read one register at a time.
  bool LeerRegistros(int32_t direccion, int32_t registro, std::span<int32_t> valores,
                     std::vector<uint8_t>& respuesta);
  // -555 when the reply does not echo address and function, else reply bytes 4 and 5 unsigned.
  int32_t EscribirRegistro(int32_t direccion, int32_t registro, int32_t cantidad, int16_t valor,
                           std::vector<uint8_t>& respuesta);

  ResultadoTransaccion UltimoResultado() const { return ultimo_; }

  // A read in two halves, so that each line can carry one at a time while the other does
  // too: the request goes out, then its reply is awaited. No window events run in either.
  struct LecturaPendiente {
    int32_t direccion = 0, registro = 0, cantidad = 0;
    bool enLinea = false;   // a request is out and its reply not yet read
    bool usoLinea = false;  // the read was for a line, whatever became of it
    int linea = 0;
    std::vector<uint8_t> pedido, respuesta;
    InformeTransaccion informe;
    Reloj::Instante limite{};
    ResultadoTransaccion resultado = ResultadoTransaccion::SinRespuesta;
  };
  void IniciarLectura(int32_t direccion, int32_t registro, int32_t cantidad, LecturaPendiente& p);
  // Values and messages as LeerRegistros gives them; true when a request went on a line.
  bool TerminarLectura(LecturaPendiente& p, std::span<int32_t> valores, bool& rechazada);

  // The line (0 or 1) that a configured address is polled on; -1 when no line can carry it.
  static int LineaDeDireccion(int32_t direccion);

 private:
  struct Destino {
    int linea;
    uint8_t esclavo;
  };
  static bool Separar(int32_t direccion, Destino& destino);
  // A read of one or more registers; `rechazada` tells a run the slave refused as such.
  void Leer(int32_t direccion, int32_t registro, int32_t cantidad, std::span<int32_t> valores,
            std::vector<uint8_t>& respuesta, bool& rechazada);
  // Sends the request and reads its reply by length within the window. No window events run.
  // Reports it to the diagnostics.
  ResultadoTransaccion Transaccion(int linea, int32_t direccion, const std::vector<uint8_t>& pedido,
                                   std::chrono::microseconds ventana,
                                   std::vector<uint8_t>& respuesta);
  // The two halves of Transaccion: false from Enviar when it ended already (`t.resultado`).
  bool Enviar(int linea, std::chrono::microseconds ventana, const std::vector<uint8_t>& pedido,
              InformeTransaccion& t, Reloj::Instante& limite);
  ResultadoTransaccion Completar(int linea, const std::vector<uint8_t>& pedido,
                                 Reloj::Instante limite, std::vector<uint8_t>& respuesta,
                                 InformeTransaccion& t);
  // Reads the reply by length within the window; `t` gets when its parts happened.
  void LeerRespuesta(LineaSerie& l, const std::vector<uint8_t>& pedido, Reloj::Instante limite,
                     std::vector<uint8_t>& respuesta, InformeTransaccion& t);
  // Whether more bytes follow the reply within five of its windows; they are appended.
  bool LlegaMas(LineaSerie& l, int linea, std::chrono::microseconds ventana,
                std::vector<uint8_t>& respuesta, InformeTransaccion& t);
  std::chrono::microseconds Silencio(int linea) const;
  void EsperarSilencio(int linea);
  // Appends what arrives until a stretch of `tramo` brings nothing or `limite` has passed.
  // `ultimoByte` becomes the time the last of them arrived.
  void Escuchar(LineaSerie& l, std::vector<uint8_t>& respuesta, Reloj::Instante limite,
                std::chrono::microseconds tramo, Reloj::Instante& ultimoByte);

  Puertos& puertos_;
  Reloj& reloj_;
  InterfazUsuario& ui_;
  const EstadoCiclo& estado_;
  DiagnosticoLineas& diagnostico_;
  std::chrono::milliseconds ventanaLectura_ = kVentanaLectura;
  std::chrono::milliseconds ventanaEscritura_ = kVentanaEscritura;
  std::vector<uint8_t> descartados_;
  ResultadoTransaccion ultimo_ = ResultadoTransaccion::Correcta;
  std::array<Reloj::Instante, 2> finUltimaTrama_{};
  // The last transaction on the line ended without its reply, which may still be on its way.
  std::array<bool, 2> lineaDudosa_{};
  // The slave address whose last request on the line got no reply, or a cut one; 0 for none.
  std::array<uint8_t, 2> respuestaDebida_{};
};

}  // namespace zunel
