#pragma once
// Opening and recovering the two serial lines, the device restart, the status icon and the
// once-per-cycle alarm box.

#include <array>
#include <chrono>
#include <optional>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "acquisition/controles_adquisicion.h"
#include "acquisition/direccion_modulo.h"
#include "acquisition/diagnostico_lineas.h"
#include "acquisition/registro_eventos.h"
#include "platform/interfaz_usuario.h"
#include "platform/linea_serie.h"
#include "platform/procesos.h"
#include "platform/reloj.h"

namespace zunel {

struct EstadoPuertos {
  int16_t EstadoIconos = 0;  // last state shown in the tray; start-up sets -1
  bool AvisarCadaDesconexion = false;
  bool YaAvisado = false;              // the alarm box has been shown in this cycle
  // The last box's text and when it was shown: the same one again within a minute is logged.
  std::string UltimoAviso;
  std::optional<std::chrono::steady_clock::time_point> CuandoUltimoAviso;
  bool AvisoAbierto = false;           // an alarm box is on show and its operator has not closed it
  std::array<bool, kLineas> Rs485{};         // the line's transmitter follows RTS (setting rs485)
  std::array<bool, kLineas> Rs485Avisado{};  // its refusal has been logged
};

// What one cycle saw on each line: the points polled on it and how many of them failed.
// Held failures are polled points but not failures.
struct BalanceLineas {
  std::array<int, kLineas> puntos{};
  std::array<int, kLineas> fallas{};
};

// The device a port text names: a text starting with "/" is the path itself, and a gateway's
// tcp:// or rtu+tcp:// address is kept as it is; otherwise its leading number n is COMn,
// /dev/ttyS(n-1). Empty when it names no port (0, no number).
std::string RutaPuerto(std::string_view textcom);

// The lines the setting rs485 names, by number and separated by commas ("1", "1,2", "3,5");
// anything else names none.
std::array<bool, kLineas> LineasRs485(std::string_view texto);

// Who carries transactions on the lines: while one is on a line, opening that line waits for
// its end, so that a save or a recovery never cuts a transaction in two.
class UsoLineas {
 public:
  virtual ~UsoLineas() = default;
  virtual bool EnTransaccion(int linea) const = 0;
  // The device was opened again.
  virtual void Reabierta(int linea) = 0;
};

// The line of a program that has fewer devices than lines: never open.
class LineaAusente final : public LineaSerie {
 public:
  bool Abrir(const std::string&, const std::string&) override { return false; }
  void Cerrar() override {}
  bool EstaAbierta() const override { return false; }
  size_t DescartarEntrada(std::vector<uint8_t>&) override { return 0; }
  bool Escribir(std::span<const uint8_t>) override { return false; }
  void LeerDisponible(std::vector<uint8_t>&) override {}
  void AlRecibir(std::function<void()>) override {}
  ConfigSerie Config() const override { return {}; }
  std::string ErrorApertura() const override { return "la linea no existe en este equipo"; }
};

class Puertos {
 public:
  static constexpr const char* kTituloAviso = "Error de Desconexion (detenido!)";
  static constexpr std::chrono::minutes kIntervaloAviso{1};

  using Lineas = std::array<LineaSerie*, kLineas>;  // a null one is a line not fitted

  Puertos(Lineas lineas, ControlesAdquisicion& controles, InterfazUsuario& ui,
          RegistroEventos& registro, Procesos& procesos, std::filesystem::path carpetaPrograma,
          DiagnosticoLineas* diagnostico = nullptr);

  void AbrirPuerto(int linea);
  void ReabrirPuerto(int linea);
  // After a cycle: every line that is closed, or on which every point failed, is reopened, so a
  // line that came back (its modules powered again, its adapter replugged) is polled again.
  void ReabrirCaidas(const BalanceLineas& balance);
  void ReiniciarDevCon();
  // Why each set line that is closed could not open: " (linea 2, /dev/ttyUSB9: ...)" for each,
  // a line's reason at most once a minute while it stays the same; empty when there is nothing
  // new to tell. The status picture's tooltip shows them all (ControlesAdquisicion).
  std::string RazonesCerradas(Reloj::Instante ahora);
  static constexpr std::chrono::minutes kIntervaloRazon{1};
  void MostrarEstado(int16_t estado);
  // The first text of a cycle becomes the alarm box; while one is open, it goes to the log.
  void AvisoDesconexion(std::string_view texto);

  LineaSerie& Linea(int linea);
  EstadoPuertos Estado;

  void FijarUso(UsoLineas* uso) { uso_ = uso; }
  // The line's transaction has ended: an opening asked meanwhile happens now.
  void LineaLibre(int linea);

 private:
  enum class Apertura { Ninguna, Abrir, Reabrir };
  // True when a transaction holds the line: the opening is kept for its end.
  bool Aplazar(int linea, Apertura apertura);
  void AplicarAjustes(int linea);
  void MostrarApertura(int linea);
  void AplicarRs485(int linea);

  Lineas lineas_;
  LineaAusente ausente_;
  ControlesAdquisicion& controles_;
  InterfazUsuario& ui_;
  RegistroEventos& registro_;
  Procesos& procesos_;
  std::filesystem::path carpeta_;
  DiagnosticoLineas* diagnostico_;
  UsoLineas* uso_ = nullptr;
  std::array<Apertura, kLineas> pendiente_{};
  struct RazonDicha {
    std::string texto;
    Reloj::Instante cuando{};
  };
  std::array<RazonDicha, kLineas> razones_{};
};

}  // namespace zunel
