/*
 * Publishes a window's state in a small text file and reads it back from another process.
 * Anunciar, CicloCompleto and Lectura change canal_ and publish it through Escribir, which first
 * takes the lock if it is not yet held. An announcer without the lock still keeps its state
 * current, so its first successful write carries all of it. On the reading side LeerCanal tests
 * the lock before it loads the file, and Interpretar undoes what Texto wrote, so the two must
 * agree on keys and values.
 */
#include "platform/ventanas/anunciador_ventana.h"

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <string_view>

#include "platform/archivo_atomico.h"

namespace zunel {
namespace {

using Instante = std::chrono::steady_clock::time_point;

constexpr const char* kCerrojo = "pravik.ventana.lock";
constexpr const char* kCanal = "pravik.ventana";
// Bounds what a damaged channel file can make the reader load.
constexpr size_t kMaximoCanal = 4096;

constexpr std::string_view kPid = "pid=";
constexpr std::string_view kLectura = "lectura=";
constexpr std::string_view kCiclo = "ciclo=";

struct flock TodoElArchivo(short tipo) {
  // Zero start and length cover the whole file, however long it grows. The zeroed l_pid is
  // required too: open-file-description locks refuse any other value.
  struct flock f {};
  f.l_type = tipo;
  f.l_whence = SEEK_SET;
  return f;
}

const char* NombreLectura(EstadoLectura lectura) {
  switch (lectura) {
    case EstadoLectura::Leyendo:
      return "leyendo";
    case EstadoLectura::Detenida:
      return "detenida";
    case EstadoLectura::Iniciando:
      break;
  }
  return "iniciando";
}

int64_t Milisegundos(Instante t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

std::string Texto(const CanalVentana& canal) {
  std::string texto;
  // The caption is one line, whatever a caller hands over.
  for (const char c : canal.titulo) texto += (c == '\n' || c == '\r') ? ' ' : c;
  texto += "\n" + std::string(kPid) + std::to_string(canal.pid) + "\n";
  texto += std::string(kLectura) + NombreLectura(canal.lectura) + "\n";
  if (canal.lectura == EstadoLectura::Leyendo)
    texto += std::string(kCiclo) + std::to_string(Milisegundos(canal.ultimoCiclo)) + "\n";
  return texto;
}

// The whole text must be a number: "42" gives 42, while "42x" and "" give nullopt.
std::optional<int64_t> Entero(std::string_view texto) {
  int64_t valor = 0;
  const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), valor);
  if (error != std::errc() || fin != texto.data() + texto.size()) return std::nullopt;
  return valor;
}

CanalVentana Interpretar(std::string_view texto) {
  CanalVentana canal;
  bool primera = true;
  while (!texto.empty()) {
    const size_t fin = texto.find('\n');
    const std::string_view linea = texto.substr(0, fin);
    texto = fin == std::string_view::npos ? std::string_view() : texto.substr(fin + 1);
    // The first line is taken as the caption before any key is tried, so a window titled "pid=7"
    // keeps its title.
    if (primera) {
      canal.titulo = linea;
      primera = false;
    } else if (linea.starts_with(kPid)) {
      // A damaged number reads as 0, the same as a missing line.
      canal.pid = Entero(linea.substr(kPid.size())).value_or(0);
    } else if (linea.starts_with(kLectura)) {
      const auto valor = linea.substr(kLectura.size());
      if (valor == "leyendo") canal.lectura = EstadoLectura::Leyendo;
      if (valor == "detenida") canal.lectura = EstadoLectura::Detenida;
    } else if (linea.starts_with(kCiclo)) {
      if (const auto ms = Entero(linea.substr(kCiclo.size())))
        canal.ultimoCiclo = Instante(std::chrono::milliseconds(*ms));
    }
  }
  return canal;
}

// The channel means nothing after a reboot, and the cycle must not wait for the disk.
bool EscribirAtomico(const std::filesystem::path& destino, const std::string& texto) {
  return ReemplazarArchivo(destino, texto, Durabilidad::Ninguna);
}

// Reads at most `maximo` bytes and drops the rest; nullopt only when the file cannot be opened.
// O_NOFOLLOW makes a symbolic link at that path fail to open.
std::optional<std::string> LeerHasta(const std::filesystem::path& ruta, size_t maximo) {
  const int fd = ::open(ruta.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::string texto(maximo, '\0');
  size_t leido = 0;
  while (leido < maximo) {
    const ssize_t n = ::read(fd, texto.data() + leido, maximo - leido);
    if (n <= 0) break;
    leido += static_cast<size_t>(n);
  }
  ::close(fd);
  texto.resize(leido);
  return texto;
}

}  // namespace

AnunciadorVentana::AnunciadorVentana(std::filesystem::path carpeta, Reloj reloj)
    : carpeta_(std::move(carpeta)), reloj_(std::move(reloj)) {
  canal_.pid = ::getpid();
  // A failure here is not final: each Escribir tries again.
  TomarCanal();
}

AnunciadorVentana::~AnunciadorVentana() {
  // Without the lock, the channel file may be another announcer's and must stay. With it, the file
  // is removed before the lock is dropped; in the other order, the unlink could hit a successor's
  // file.
  if (cerrojo_ < 0) return;
  ::unlink((carpeta_ / kCanal).c_str());
  // The lock file stays: unlinking it would let a new announcer lock a file nobody reads.
  ::close(cerrojo_);
}

bool AnunciadorVentana::TomarCanal() {
  if (cerrojo_ >= 0) return true;
  const int fd =
      ::open((carpeta_ / kCerrojo).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0) return false;
  struct flock f = TodoElArchivo(F_WRLCK);
  // F_OFD_SETLK fails at once instead of waiting when another announcer holds the lock.
  if (::fcntl(fd, F_OFD_SETLK, &f) != 0) {
    ::close(fd);
    return false;
  }
  // The descriptor stays open from here on, since closing it would drop the lock.
  cerrojo_ = fd;
  // A channel left by an announcer that died belongs to no window.
  ::unlink((carpeta_ / kCanal).c_str());
  return true;
}

bool AnunciadorVentana::Escribir() {
  if (!TomarCanal()) return false;
  // Noted before the write and whatever its result, so after a failed write the next plain cycle
  // stamp still waits kEntreSellos.
  escrito_ = reloj_();
  return EscribirAtomico(carpeta_ / kCanal, Texto(canal_));
}

bool AnunciadorVentana::Anunciar(const std::string& titulo) {
  canal_.titulo = titulo;
  return Escribir();
}

void AnunciadorVentana::CicloCompleto() {
  const Instante ahora = reloj_();
  const bool cambia = canal_.lectura != EstadoLectura::Leyendo;
  canal_.lectura = EstadoLectura::Leyendo;
  canal_.ultimoCiclo = ahora;
  // A change of state is written at once, plain stamps only when the last write is old enough:
  // after a first cycle at 0 ms, those at 400 and 800 ms change only memory and one at 1200 ms is
  // written.
  if (cambia || !escrito_ || ahora - *escrito_ >= kEntreSellos) Escribir();
}

void AnunciadorVentana::Lectura(bool habilitada) {
  if (!habilitada) {
    // Repeated calls with the same state return without writing, so this can be called on a timer.
    if (canal_.lectura == EstadoLectura::Detenida) return;
    canal_.lectura = EstadoLectura::Detenida;
  } else {
    // Start-up and a reading already under way keep their state; a restart counts from now.
    if (canal_.lectura != EstadoLectura::Detenida) return;
    canal_.lectura = EstadoLectura::Leyendo;
    canal_.ultimoCiclo = reloj_();
  }
  Escribir();
}

std::optional<CanalVentana> LeerCanal(const std::filesystem::path& carpeta) {
  const int fd = ::open((carpeta / kCerrojo).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  // Asks whether a read lock could be placed, which only a live announcer's write lock prevents.
  struct flock f = TodoElArchivo(F_RDLCK);
  // When nothing stands in the way, the kernel sets l_type to F_UNLCK; otherwise it describes the
  // lock found.
  const bool vivo = ::fcntl(fd, F_OFD_GETLK, &f) == 0 && f.l_type != F_UNLCK;
  ::close(fd);
  if (!vivo) return std::nullopt;
  // A channel file not written yet reads as "", which gives a CanalVentana with its defaults.
  return Interpretar(LeerHasta(carpeta / kCanal, kMaximoCanal).value_or(""));
}

std::optional<std::string> TituloAnunciado(const std::filesystem::path& carpeta) {
  auto canal = LeerCanal(carpeta);
  if (!canal) return std::nullopt;
  return std::move(canal->titulo);
}

}  // namespace zunel
