#pragma once
// The window channel: how pravik tells the watchdog, without any window system, that its main
// window exists, what its caption is, and whether its acquisition cycle is still moving.
//
// Two files in the program folder:
//   pravik.ventana.lock  held with an open-file-description write lock (Linux F_OFD_SETLK) for
//                        exactly as long as the announcer lives. The kernel drops the lock when the
//                        process ends in any way, so a crashed pravik never looks alive.
//   pravik.ventana       replaced atomically (a temporary file renamed over it) at every change:
//                          Zunel VEX                  the caption, UTF-8, always the first line
//                          pid=4242                   the announcing process
//                          lectura=leyendo            iniciando | leyendo | detenida
//                          ciclo=123456789            while leyendo: CLOCK_MONOTONIC in ms of the
//                                                     last completed cycle (or of the reading's
//                                                     start)
//
// Announcer side (pravik, on every platform): create one AnunciadorVentana together with the main
// window, destroy it with the window, call Anunciar whenever the caption is set or changes,
// CicloCompleto after every completed acquisition cycle, and Lectura with the state of Timer1
// every second:
//
//   AnunciadorVentana anunciador(carpeta);     // carpeta: the program folder
//   anunciador.Anunciar("Zunel VEX");          // start-up, when the caption is set
//   anunciador.CicloCompleto();                // end of each cycle
//   anunciador.Lectura(false);                 // Timer1 disabled: reading stopped
//
// Reader side (the watchdog): LeerCanal(carpeta) gives all of it while an announcer lives and
// nothing otherwise. The reader takes no lock and writes nothing, so it never disturbs pravik.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace zunel {

enum class EstadoLectura { Iniciando, Leyendo, Detenida };

struct CanalVentana {
  std::string titulo;
  int64_t pid = 0;
  // Iniciando until the first completed cycle: start-up's waits are not a hang.
  EstadoLectura lectura = EstadoLectura::Iniciando;
  // While Leyendo: the last completed cycle, or the moment reading was switched on.
  std::chrono::steady_clock::time_point ultimoCiclo{};
};

class AnunciadorVentana {
 public:
  using Reloj = std::function<std::chrono::steady_clock::time_point()>;
  // Stamps written less than this apart are merged: a fast cycle costs no more than one write.
  static constexpr std::chrono::seconds kEntreSellos{1};

  explicit AnunciadorVentana(std::filesystem::path carpeta,
                             Reloj reloj = &std::chrono::steady_clock::now);
  ~AnunciadorVentana();
  AnunciadorVentana(const AnunciadorVentana&) = delete;
  AnunciadorVentana& operator=(const AnunciadorVentana&) = delete;

  // Publishes the window's current caption. False when it could not be written, or while another
  // live announcer holds the channel of this folder (each call tries to take it again).
  bool Anunciar(const std::string& titulo);
  // A cycle completed: reading, now.
  void CicloCompleto();
  // Timer1's state: off is "detenida"; switching it on starts the count towards a hang.
  void Lectura(bool habilitada);
  // True while this announcer holds the channel.
  bool Activo() const { return cerrojo_ >= 0; }

 private:
  bool TomarCanal();
  bool Escribir();

  std::filesystem::path carpeta_;
  Reloj reloj_;
  int cerrojo_ = -1;
  CanalVentana canal_;
  std::optional<std::chrono::steady_clock::time_point> escrito_;
};

// The channel of `carpeta` while its announcer lives (all empty before its first write), nullopt
// when no announcer lives. Lines it does not know are skipped, so older announcers read as
// Iniciando.
std::optional<CanalVentana> LeerCanal(const std::filesystem::path& carpeta);

// The caption announced in `carpeta` while its announcer lives: "" before its first Anunciar,
// nullopt when no announcer lives.
std::optional<std::string> TituloAnunciado(const std::filesystem::path& carpeta);

}  // namespace zunel
