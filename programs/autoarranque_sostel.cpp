/*
 * Switches the start of sostel at login on or off by writing or deleting one desktop entry in the
 * user's autostart folder. AtenderAutoarranque checks the arguments, finds the folder and passes
 * it to Activar or Desactivar, whose result becomes the exit code: 0 when done, 1 on a failure, 2
 * on wrong usage. No state is kept between calls; the entry on disk is the setting.
 */
#include "programs/autoarranque_sostel.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>

namespace zunel {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOpcion = "--autoarranque";
constexpr const char* kEntrada = "zunel-sostel.desktop";

// The XDG autostart folder of the user who runs the command.
std::optional<fs::path> CarpetaAutoarranque() {
  // A relative value is passed over like an unset or empty one, so the entry can't land under
  // whatever directory the command was run from.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
    return fs::path(xdg) / "autostart";
  if (const char* home = std::getenv("HOME"); home && *home == '/')
    return fs::path(home) / ".config" / "autostart";
  return std::nullopt;
}

// An Exec value naming exactly this program, whatever its path holds.
std::string ExecDe(const fs::path& programa) {
  std::string exec = "\"";
  for (char c : programa.string()) {
    if (c == '"' || c == '`' || c == '$') exec += '\\';
    // With the append below, one backslash becomes four: reading the string value leaves two, and
    // unquoting the argument leaves the one in the path.
    if (c == '\\') exec += "\\\\\\";  // quoted once for Exec, once for the string value
    exec += c;
  }
  return exec + "\"";
}

// A string value: only the backslash is escaped.
std::string CadenaDe(const fs::path& programa) {
  std::string texto;
  for (char c : programa.string()) {
    if (c == '\\') texto += '\\';
    texto += c;
  }
  return texto;
}

int Activar(const fs::path& carpeta, const fs::path& programa) {
  std::error_code e;
  fs::create_directories(carpeta, e);
  const fs::path destino = carpeta / kEntrada;
  // Written beside the target so that the rename stays within one folder and replaces an older
  // entry whole; a write cut short never shows under the final name.
  const fs::path temporal = carpeta / (std::string(kEntrada) + ".nuevo");
  {
    std::ofstream f(temporal, std::ios::trunc);
    f << "[Desktop Entry]\nType=Application\nName=Zunel sostel\n"
         "Comment=Mantiene corriendo el programa de adquisicion pravik\n"
         "TryExec="
      // Once the package is removed the entry runs nothing.
      << CadenaDe(programa) << "\nExec=" << ExecDe(programa)
      << "\nIcon=zunel-pravik\nTerminal=false\n"
         "X-GNOME-Autostart-enabled=true\n";
    // A failed open or an earlier failed write makes this check fail too, so it covers the whole
    // block. The block's end closes the file before the rename.
    if (!f.flush()) e = std::error_code(errno, std::generic_category());
  }
  if (!e) fs::rename(temporal, destino, e);
  if (e) {
    fs::remove(temporal);
    std::cerr << "sostel: no se pudo escribir " << destino.string() << ": " << e.message() << "\n";
    return 1;
  }
  std::cout << "sostel arrancara con la sesion: " << destino.string() << "\n";
  return 0;
}

int Desactivar(const fs::path& carpeta) {
  const fs::path destino = carpeta / kEntrada;
  std::error_code e;
  // A missing entry is no error for remove: it leaves e clear, so "off" given twice succeeds both
  // times.
  fs::remove(destino, e);
  if (e) {
    std::cerr << "sostel: no se pudo borrar " << destino.string() << ": " << e.message() << "\n";
    return 1;
  }
  std::cout << "sostel ya no arrancara con la sesion (" << destino.string() << ")\n";
  return 0;
}

}  // namespace

std::optional<int> AtenderAutoarranque(int argc, char** argv) {
  if (argc < 2 || std::strcmp(argv[1], kOpcion) != 0) return std::nullopt;
  // Too few or too many arguments leave modo empty and end in the usage message, so
  // "--autoarranque on x" returns 2 and changes nothing.
  const std::string modo = argc == 3 ? argv[2] : "";
  if (modo != "on" && modo != "off") {
    std::cerr << "uso: sostel --autoarranque on|off\n";
    return 2;
  }
  const auto carpeta = CarpetaAutoarranque();
  if (!carpeta) {
    std::cerr << "sostel: ni XDG_CONFIG_HOME ni HOME dicen donde esta la configuracion\n";
    return 1;
  }
  if (modo == "off") return Desactivar(*carpeta);
  std::error_code e;
  // The link names the running binary by its absolute path, however it was called; "off" returns
  // before this because it needs no path.
  const fs::path programa = fs::read_symlink("/proc/self/exe", e);
  if (e) {
    std::cerr << "sostel: no se sabe la ruta del programa: " << e.message() << "\n";
    return 1;
  }
  return Activar(*carpeta, programa);
}

}  // namespace zunel
