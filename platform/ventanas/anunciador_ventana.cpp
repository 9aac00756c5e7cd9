#include "platform/ventanas/anunciador_ventana.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QSaveFile>

namespace zunel {
namespace {

constexpr const char* kCerrojo = "pravik.ventana.lock";
constexpr const char* kTitulo = "pravik.ventana";
// Bounds what a damaged caption file can make the reader load.
constexpr qint64 kMaximoTitulo = 4096;

struct flock TodoElArchivo(short tipo) {
  struct flock f {};
  f.l_type = tipo;
  f.l_whence = SEEK_SET;
  return f;
}

QString Nombre(const std::filesystem::path& ruta) {
  return QFile::decodeName(ruta.c_str());
}

}  // namespace

AnunciadorVentana::AnunciadorVentana(std::filesystem::path carpeta) : carpeta_(std::move(carpeta)) {
  TomarCanal();
}

AnunciadorVentana::~AnunciadorVentana() {
  if (cerrojo_ < 0) return;
  QFile::remove(Nombre(carpeta_ / kTitulo));
  // The lock file stays: unlinking it would let a new announcer lock a file nobody reads.
  ::close(cerrojo_);
}

bool AnunciadorVentana::TomarCanal() {
  if (cerrojo_ >= 0) return true;
  const int fd =
      ::open((carpeta_ / kCerrojo).c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) return false;
  struct flock f = TodoElArchivo(F_WRLCK);
  if (::fcntl(fd, F_OFD_SETLK, &f) != 0) {
    ::close(fd);
    return false;
  }
  cerrojo_ = fd;
  // A caption left by an announcer that died belongs to no window.
  QFile::remove(Nombre(carpeta_ / kTitulo));
  return true;
}

bool AnunciadorVentana::Anunciar(const std::string& titulo) {
  if (!TomarCanal()) return false;
  QSaveFile archivo(Nombre(carpeta_ / kTitulo));
  if (!archivo.open(QIODevice::WriteOnly)) return false;
  archivo.write(titulo.data(), static_cast<qint64>(titulo.size()));
  return archivo.commit();
}

std::optional<std::string> TituloAnunciado(const std::filesystem::path& carpeta) {
  const int fd = ::open((carpeta / kCerrojo).c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  // Asks whether a read lock could be placed, which only a live announcer's write lock prevents.
  struct flock f = TodoElArchivo(F_RDLCK);
  const bool vivo = ::fcntl(fd, F_OFD_GETLK, &f) == 0 && f.l_type != F_UNLCK;
  ::close(fd);
  if (!vivo) return std::nullopt;
  QFile archivo(Nombre(carpeta / kTitulo));
  if (!archivo.open(QIODevice::ReadOnly)) return std::string();
  return archivo.read(kMaximoTitulo).toStdString();
}

}  // namespace zunel
