#pragma once
// The window channel: how pravik tells the watchdog, without any window system, that its main
// window exists and what its caption is.
//
// Two files in the program folder:
//   pravik.ventana.lock  held with an open-file-description write lock (Linux F_OFD_SETLK) for
//                        exactly as long as the announcer lives. The kernel drops the lock when the
//                        process ends in any way, so a crashed pravik never looks alive.
//   pravik.ventana       the announced caption, UTF-8, replaced atomically at every change.
//
// Announcer side (pravik, on every platform): create one AnunciadorVentana together with the main
// window, destroy it with the window, and call Anunciar whenever the caption is set or changes:
//
//   AnunciadorVentana anunciador(carpeta);     // carpeta: the program folder
//   anunciador.Anunciar("Zunel VEX");          // start-up, when the caption is set
//   anunciador.Anunciar("Zunel VEX (admin)");  // after the login
//
// Reader side (the watchdog): TituloAnunciado(carpeta) gives the caption while an announcer lives
// and nothing otherwise. The reader takes no lock and writes nothing, so it never disturbs pravik.

#include <filesystem>
#include <optional>
#include <string>

namespace zunel {

class AnunciadorVentana {
 public:
  explicit AnunciadorVentana(std::filesystem::path carpeta);
  ~AnunciadorVentana();
  AnunciadorVentana(const AnunciadorVentana&) = delete;
  AnunciadorVentana& operator=(const AnunciadorVentana&) = delete;

  // Publishes the window's current caption. False when it could not be written, or while another
  // live announcer holds the channel of this folder (each call tries to take it again).
  bool Anunciar(const std::string& titulo);
  // True while this announcer holds the channel.
  bool Activo() const { return cerrojo_ >= 0; }

 private:
  bool TomarCanal();

  std::filesystem::path carpeta_;
  int cerrojo_ = -1;
};

// The caption announced in `carpeta` while its announcer lives: "" before its first Anunciar,
// nullopt when no announcer lives.
std::optional<std::string> TituloAnunciado(const std::filesystem::path& carpeta);

}  // namespace zunel
