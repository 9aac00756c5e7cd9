/*
 * Keeps the latest export snapshots in memory and rewrites saf.dat from them on each call. Each
 * snapshot is one line: a time stamp, then a field per export point as Campo formats it.
 */
#include "store/archivo_saf.h"

#include <cstdio>
#include <cstdlib>

#include "platform/archivo_atomico.h"

namespace zunel {

// For example, 253 gives "25.30 " and -53 gives "-05.30"; the trailing blank takes the place of
// the sign, so both have the same width.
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
    // Returns before the lines are shifted, so a bad entry leaves both the history and the file as
    // they were.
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
  // Slot 0 is not written. If the replacement fails, the new line stays in memory and goes out
  // with the next call.
  for (size_t i = 1; i < lineas.size(); ++i) texto += lineas[i] + "\r\n";
  return ReemplazarArchivo(c_.carpeta / "saf.dat", texto, Durabilidad::Disco);
}

}  // namespace zunel
