#include "store/archivo_saf.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace zunel {

namespace {

// Writes the whole text beside the destination, makes it durable, then puts it in place in one
// step: a reader never sees a short file, and a power loss leaves the old or the new one.
bool ReemplazarArchivo(const std::filesystem::path& destino, const std::string& texto) {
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
  bien = bien && ::fsync(fd) == 0;
  bien = ::close(fd) == 0 && bien;
  bien = bien && ::rename(temporal.c_str(), destino.c_str()) == 0;
  if (!bien) {
    ::unlink(temporal.c_str());
    return false;
  }
  // The rename itself must reach the disk too.
  const int carpeta = ::open(destino.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (carpeta >= 0) {
    ::fsync(carpeta);
    ::close(carpeta);
  }
  return true;
}

}  // namespace

std::string ArchivoSaf::Campo(int16_t valor, bool estado, char separador) {
  if (estado) return (valor & 256) ? "1" : "0";
  // Tenths as units with two decimals, at least two digits before the separator.
  const int decimas = std::abs(static_cast<int>(valor));
  std::string campo = std::to_string(decimas / 10);
  if (campo.size() < 2) campo.insert(0, 2 - campo.size(), '0');
  campo += separador;
  campo += static_cast<char>('0' + decimas % 10);
  campo += '0';
  return valor < 0 ? "-" + campo : campo + " ";
}

bool ArchivoSaf::GenerarArchivoSaf() {
  const auto& saf = c_.saf;
  std::string campos;
  int contador = 0;
  for (int j = 0; j <= saf.SafUltimo && j < ListaSaf::kCapacidad; ++j) {
    const int punto = saf.SafPunto[j];
    if (punto < 0 || punto >= TablaPuntos::kCapacidad) return false;
    campos += Campo(c_.tabla.Lecturas[punto].Valor, saf.SafEstado[j] == 1, SeparadorDecimal);
    if (++contador == 10) {
      campos += "  P";
      contador = 0;
    }
  }
  const FechaHora f = c_.reloj.HoraLocal();
  char sello[16];
  std::snprintf(sello, sizeof sello, "%02d%02d%02d%02d%02d%02d", f.dia, f.mes, f.anio % 100, f.hora,
                f.minuto, f.segundo);

  auto& lineas = c_.estado.SafLineas;
  for (size_t i = 0; i + 1 < lineas.size(); ++i) lineas[i] = std::move(lineas[i + 1]);
  lineas.back() = sello + campos;
  std::string texto;
  for (size_t i = 1; i < lineas.size(); ++i) texto += lineas[i] + "\r\n";
  return ReemplazarArchivo(c_.carpeta / "saf.dat", texto);
}

}  // namespace zunel
