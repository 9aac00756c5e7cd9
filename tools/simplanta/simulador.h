#pragma once
// Serves a Planta on virtual serial lines: one pty per line, paced like a real RS-485 line, or
// one TCP port per line, as a serial device server in front of such a line.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tools/simplanta/planta.h"

namespace simplanta {

enum class Transporte {
  Pty,        // a pseudo-terminal, as a serial adapter
  ModbusTcp,  // a gateway that speaks Modbus TCP (MBAP) on its side and RTU on the line
  RtuTcp,     // a device server in raw TCP mode: the RTU frames, CRC and all, over the stream
};

struct OpcionesLinea {
  int baudios = 9600;
  std::chrono::microseconds giro{5000};  // turnaround, after the 3.5-character silence
  std::string enlace;                    // a symlink to the slave device, made and removed here
  Transporte transporte = Transporte::Pty;
  int puertoTcp = 0;  // on 127.0.0.1; 0: the system chooses (Simulador::Puerto tells)
};

class Simulador {
 public:
  // Sees every valid request and the bytes answered (empty when none); called on a line's thread.
  using Observador = std::function<void(int linea, const std::vector<uint8_t>& pedido,
                                        const std::vector<uint8_t>& respuesta)>;

  explicit Simulador(Planta& planta);
  ~Simulador();  // stops
  Simulador(const Simulador&) = delete;
  Simulador& operator=(const Simulador&) = delete;

  bool Iniciar(const std::vector<OpcionesLinea>& lineas);  // one entry per line, 1 to kLineas
  // What the master opens: the pty's path, or for a TCP line its address as a master's line
  // setting spells it ("tcp://127.0.0.1:5020", "rtu+tcp://127.0.0.1:4001").
  std::string RutaEsclava(int linea) const;
  int Puerto(int linea) const;  // the TCP port bound for the line; 0 for a pty line
  void Detener();
  // A replugged adapter: the line's pty is closed, so the master's open device goes away, and
  // a new one takes its place, at a new device path and under the same symlink. False (and
  // Error()) when the new one cannot be made; the line then stays down. A TCP line drops its
  // connection and listens again on the same port.
  bool Reconectar(int linea);

  // Gateway faults of a TCP line (ignored on a pty line or a line not served). Each takes
  // effect before it returns, except when called from the Observador.
  // Refuses connections while set: listener and connection closed, a connect is refused; when
  // cleared it listens again on the same port.
  void Rechazar(int linea, bool rechazar);
  void CortarRespuesta(int linea);  // the next reply: half its bytes, then the connection closes
  // Requests are read but never answered while set (and dropped, not kept for later); the
  // connection stays open.
  void Colgar(int linea, bool colgar);
  void CerrarConexion(int linea);   // closes the client's connection now, as an idle drop
  void LargoIncorrecto(int linea);  // Modbus TCP: the next reply's MBAP length is one too many

  void AlPedido(Observador observador);                // before Iniciar
  const std::string& Error() const { return error_; }  // why Iniciar failed

 private:
  // What the tests ask of a gateway, read by the line's thread when woken.
  struct Mandos {
    bool rechazar = false, colgar = false, cerrar = false;
    int cortar = 0, largoMalo = 0;        // replies still to be cut, to get a wrong length
    uint64_t pedidos = 0, atendidos = 0;  // orders given and taken in
  };
  struct Linea {
    OpcionesLinea opciones;
    int maestro = -1, esclavo = -1;
    std::string ruta;
    bool enlazada = false;
    std::thread hilo;
    int despertar[2] = {-1, -1};  // a byte here stops the line's thread (or brings it Mandos)
    int cierres = -1;             // inotify: the master has opened or closed its device
    std::atomic<bool> parar{false};
    int escucha = -1, cliente = -1;  // TCP: the listening socket and the one connection
    std::atomic<int> puerto{0};
    std::mutex mutexMandos;  // guards mandos and viva
    std::condition_variable mandosAtendidos;
    Mandos mandos;
    bool viva = false;  // a TCP line's thread is there to take orders
    std::thread::id idHilo;
  };
  // When each part of one transaction happens on the wire.
  struct Tiempos {
    std::chrono::steady_clock::time_point finPedido, inicio, fin;
  };

  bool AbrirLinea(Linea& l);
  void CerrarLinea(Linea& l);
  bool ArrancarLinea(int indice);
  void PararLinea(Linea& l);
  void Servir(int indice);
  std::chrono::steady_clock::time_point Responder(int indice, const std::vector<uint8_t>& pedido,
                                                  std::chrono::steady_clock::time_point llegada,
                                                  bool oyente);
  // The slave's answer to one request and the observer told of it, with the times the
  // transaction takes on the line from `llegada`.
  std::optional<Respuesta> Atender(int indice, const std::vector<uint8_t>& pedido,
                                   std::chrono::steady_clock::time_point llegada, Tiempos& tiempos);
  bool AbrirEscucha(Linea& l, std::string& error);
  void ServirTcp(int indice);
  // Applies `cambio` to the line's Mandos and waits until its thread has taken them in.
  void Mandar(int linea, const std::function<void(Mandos&)>& cambio);
  // Waits until `hasta`; false, with the unread reply bytes dropped, when the master closed
  // its device meanwhile, or when the line is to stop.
  bool EsperarHasta(Linea& l, std::chrono::steady_clock::time_point hasta);
  // Drops what the master has not read when it has closed its device; says whether it had,
  // and whether it has opened it again since.
  enum class Cierre { Ninguno, Cerrada, Reabierta };
  Cierre AtenderCierres(Linea& l);

  Planta& planta_;
  std::vector<std::unique_ptr<Linea>> lineas_;
  Observador observador_;
  std::string error_;
};

}  // namespace simplanta
