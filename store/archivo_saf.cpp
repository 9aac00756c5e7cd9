#include "store/archivo_saf.h"

#include <cstdio>
#include <cstdlib>

namespace zunel {

std::string ArchivoSaf::Campo(int16_t valor, bool estado, char separador) {
  if (estado) return (valor & 256) ? "1" : "0";
  char texto[16];
  std::snprintf(texto, sizeof texto, "%05.2f", std::abs(valor) / 10.0);
  std::string campo = texto;
  if (separador != '.') campo[campo.find('.')] = separador;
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

  std::FILE* archivo = std::fopen((c_.carpeta / "saf.dat").c_str(), "wb");
  if (!archivo) return false;
  auto& lineas = c_.estado.SafLineas;
  for (size_t i = 0; i + 1 < lineas.size(); ++i) lineas[i] = std::move(lineas[i + 1]);
  lineas.back() = sello + campos;
  bool bien = true;
  for (size_t i = 1; i < lineas.size(); ++i) {
    bien = bien &&
           std::fwrite(lineas[i].data(), 1, lineas[i].size(), archivo) == lineas[i].size() &&
           std::fwrite("\r\n", 1, 2, archivo) == 2;
  }
  return std::fclose(archivo) == 0 && bien;
}

}  // namespace zunel
