#pragma once
// Serves a Planta on virtual serial lines: one pty per line, paced like a real RS-485 line.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tools/simplanta/planta.h"

namespace simplanta {

struct OpcionesLinea {
  int baudios = 9600;
  std::chrono::microseconds giro{5000};  // turnaround, after the 3.5-character silence
  std::string enlace;                    // a symlink to the slave device, made and removed here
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

  bool Iniciar(const std::vector<OpcionesLinea>& lineas);  // one entry per line, 1 or 2
  std::string RutaEsclava(int linea) const;                // the path the master opens
  void Detener();
  // A replugged adapter: the line's pty is closed, so the master's open device goes away, and
  // a new one takes its place, at a new device path and under the same symlink. False (and
  // Error()) when the new one cannot be made; the line then stays down.
  bool Reconectar(int linea);

  void AlPedido(Observador observador);                // before Iniciar
  const std::string& Error() const { return error_; }  // why Iniciar failed

 private:
  struct Linea {
    OpcionesLinea opciones;
    int maestro = -1, esclavo = -1;
    std::string ruta;
    bool enlazada = false;
    std::thread hilo;
    int despertar[2] = {-1, -1};  // a byte here stops the line's thread
    int cierres = -1;             // inotify: the master has opened or closed its device
    std::atomic<bool> parar{false};
  };

  bool AbrirLinea(Linea& l);
  void CerrarLinea(Linea& l);
  bool ArrancarLinea(int indice);
  void PararLinea(Linea& l);
  void Servir(int indice);
  std::chrono::steady_clock::time_point Responder(int indice, const std::vector<uint8_t>& pedido,
                                                  std::chrono::steady_clock::time_point llegada,
                                                  bool oyente);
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
