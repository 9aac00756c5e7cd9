/*
 * Writes the new text to a sibling file and renames it over the destination. A failure at any step
 * skips the later ones through bien and ends in one cleanup that removes the sibling.
 */
#include "platform/archivo_atomico.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace zunel {

bool ReemplazarArchivo(const std::filesystem::path& destino, std::string_view texto,
                       Durabilidad durabilidad) {
  const std::filesystem::path temporal = destino.string() + ".tmp";
  const int fd =
      ::open(temporal.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool bien = true;
  for (size_t hecho = 0; bien && hecho < texto.size();) {
    const ssize_t n = ::write(fd, texto.data() + hecho, texto.size() - hecho);
    if (n < 0 && errno == EINTR) continue;
    bien = n > 0;
    if (bien) hecho += static_cast<size_t>(n);
  }
  const bool duradero = durabilidad == Durabilidad::Disco;
  // Synced before the rename; otherwise a power loss could leave the new name on unwritten
  // contents.
  if (duradero) bien = bien && ::fsync(fd) == 0;
  // close stands first so that the descriptor is released even after a failed write.
  bien = ::close(fd) == 0 && bien;
  bien = bien && ::rename(temporal.c_str(), destino.c_str()) == 0;
  if (!bien) {
    ::unlink(temporal.c_str());
    return false;
  }
  if (duradero) {
    // The rename itself must reach the disk too.
    const int carpeta = ::open(destino.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (carpeta >= 0) {
      ::fsync(carpeta);
      ::close(carpeta);
    }
  }
  return true;
}

}  // namespace zunel
