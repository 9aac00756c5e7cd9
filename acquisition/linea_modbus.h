#pragma once
// One line's Modbus transactions as a state machine on the event loop: free, silence before the
// request, awaiting the reply, draining a bad one. The device's received bytes and the line's own
// deadline move it on; nothing waits, so the other lines and the window go on meanwhile.

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "acquisition/diagnostico_lineas.h"
#include "acquisition/resultado_transaccion.h"
#include "platform/linea_serie.h"
#include "platform/reloj.h"

namespace zunel {

// One request for a line and what to do with its end.
struct Peticion {
  int32_t direccion = 0;  // configured module address, for the diagnostics
  std::vector<uint8_t> pedido;
  std::chrono::microseconds ventana{};
  // Runs once, with the line already free for its next transaction.
  std::function<void(ResultadoTransaccion, const std::vector<uint8_t>& respuesta)> alTerminar;
};

class LineaModbus;

// Offers a free line its next request: a cycle's share of the table.
class FuenteLinea {
 public:
  virtual ~FuenteLinea() = default;
  virtual std::optional<Peticion> Siguiente(LineaModbus& linea) = 0;
};

class LineaModbus {
 public:
  enum class Estado { Libre, Silencio, Esperando, Vaciando };
  // How long a slave that did not answer may still be answering: meanwhile it is asked nothing
  // else. The default of the setting ventana_tardia.
  static constexpr std::chrono::milliseconds kVentanaTardia{500};
  // A reply owed for longer than this is forgotten: no slave is that late.
  static constexpr int kVidaDeuda = 2;  // in ventana_tardia
  // Replies a slave may owe; with as many owed it is asked nothing, not even a retry, until one
  // comes or the oldest is forgotten: a reply still owed is never dropped to make room.
  static constexpr size_t kMaximoDeudas = 3;
  // How long the rest of a frame (a late one, or a bad one being drained) may keep the line
  // after its last piece: adapters and ptys hand frames over in pieces.
  static constexpr std::chrono::milliseconds kEsperaTrozo{20};

  LineaModbus(int numero, LineaSerie& linea, Reloj& reloj, DiagnosticoLineas& diagnostico);
  ~LineaModbus();
  LineaModbus(const LineaModbus&) = delete;
  LineaModbus& operator=(const LineaModbus&) = delete;

  int Numero() const { return numero_; }
  Estado EstadoActual() const { return estado_; }
  // A transaction is on the line: its request chosen, sent or awaiting the reply.
  bool EnTransaccion() const { return estado_ != Estado::Libre; }
  size_t EnCola() const { return cola_.size(); }

  // Goes before anything the sources offer, after what was queued before it: between two
  // transactions, never inside one.
  void Encolar(Peticion p);
  void AgregarFuente(FuenteLinea* fuente);
  void QuitarFuente(FuenteLinea* fuente);
  // Something new to carry: a free line looks for it on the event loop, never inside this call.
  void Despertar();

  // Whether the slave may be asked this request now. After a request it left unanswered, only
  // that same request may go until it answers or ventana_tardia has passed.
  bool PuedePedir(uint8_t esclavo, std::span<const uint8_t> pedido) const;
  void FijarVentanaTardia(std::chrono::milliseconds v) { ventanaTardia_ = v; }
  std::chrono::milliseconds VentanaTardia() const { return ventanaTardia_; }

  // The device was opened again.
  void Reabierta();
  // The program ends: the transaction on the line and every queued one end as Cerrando, and
  // nothing starts again.
  void Detener();
  // Runs whenever the line has become free, before it looks for its next request.
  std::function<void()> alQuedarLibre;

 private:
  struct Deuda {
    std::vector<uint8_t> pedido;
    Reloj::Instante desde;    // the request's end
    Reloj::Instante bloquea;  // until then the slave is asked no other request
    Reloj::Instante vence;    // then it is forgotten
  };
  void Arrancar();
  std::optional<Peticion> Elegir();
  void Enviar();
  // Takes what has arrived; `alFinal` at the window's end, when nothing more is awaited.
  void Recibido(bool alFinal);
  void AlLimite();
  // What stands at the front of `bytes`: a late frame of a slave that owes one, whole (`largo`
  // bytes), still arriving, or damaged; or none.
  enum class Frente { Ninguno, Entero, Incompleto, Danado };
  Frente FrenteTardio(std::span<const uint8_t> bytes, size_t& largo) const;
  // Strips the whole late frames of slaves that owe one from the front of `entrada_`; false
  // while the first of them is still arriving.
  bool QuitarTardias();
  // Bytes that are no reply to the request on the line: late frames of the slaves that owe
  // one, or noise. With `puedeSeguir`, a late frame whose end has not come yet is kept in
  // enCamino_ for the bytes that follow it.
  void Atribuir(std::span<const uint8_t> bytes, bool puedeSeguir);
  // Takes the bytes come while no transaction is on the line; true when a frame is still
  // arriving, and the line must not send over it.
  bool TomarLlegados(Reloj::Instante ahora);
  // A late frame of `esclavo` answered its oldest debt.
  void Pagada(uint8_t esclavo, std::span<const uint8_t> trama, Reloj::Instante cuando);
  void Terminar(ResultadoTransaccion r);
  void AnotarDeuda(uint8_t esclavo, const std::vector<uint8_t>& pedido, Reloj::Instante desde,
                   Reloj::Instante bloquea, Reloj::Instante vence);
  void OlvidarViejas(Reloj::Instante ahora);
  std::optional<Reloj::Instante> ProximoDesbloqueo(Reloj::Instante ahora) const;
  std::chrono::microseconds Silencio() const;
  std::chrono::microseconds EsperaTrozo() const;
  int32_t DireccionDe(uint8_t esclavo) const;

  const int numero_;
  LineaSerie& linea_;
  Reloj& reloj_;
  DiagnosticoLineas& diagnostico_;
  std::chrono::milliseconds ventanaTardia_ = kVentanaTardia;
  Estado estado_ = Estado::Libre;
  bool detenida_ = false;
  std::deque<Peticion> cola_;
  std::vector<FuenteLinea*> fuentes_;
  Alarma despertar_;
  Alarma limite_;  // the silence's end, the window's end, or the bad frame's drain
  // The transaction on the line.
  Peticion actual_;
  InformeTransaccion informe_;
  Reloj::Instante finVentana_{};
  std::vector<uint8_t> entrada_;
  std::vector<uint8_t> sobra_;     // what came after a whole reply
  std::vector<uint8_t> enCamino_;  // the start of a late frame still arriving
  bool tardiaPropia_ = false;      // a late frame of this request's slave came in its window
  ResultadoTransaccion juicio_ = ResultadoTransaccion::SinRespuesta;
  Reloj::Instante finUltimaTrama_{};
  std::array<std::deque<Deuda>, 256> deudas_{};
  size_t conDeuda_ = 0;  // slaves with a debt, so that a healthy line checks nothing
};

}  // namespace zunel
