/*
 * Finds text that Windows-1252 cannot carry and words the refusal. Each code point is converted to
 * the code page and back, and a difference marks it as unfit. The search ends at the first hit, so
 * a message names one character and, for the grid, one cell.
 */
#include "configurator/texto_cp1252.h"

#include <QList>
#include <QStringDecoder>
#include <cstdio>

#include "web/cp1252.h"

namespace zunel {
namespace {

// cifras is a minimum width: 0x81 gives 0081, while 0x1F600 keeps its five digits.
std::string Hexadecimal(unsigned valor, int cifras) {
  char texto[16];
  std::snprintf(texto, sizeof texto, "%0*X", cifras, valor);
  return texto;
}

}  // namespace

std::optional<std::string> CaracterFueraDeCp1252(std::string_view u) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString texto = utf8.decode(QByteArrayView(u.data(), static_cast<qsizetype>(u.size())));
  // Tested before the loop because decoding has already put replacement characters in place of the
  // broken bytes.
  if (utf8.hasError()) return std::string("\"\xEF\xBF\xBD\" (UTF-8 roto)");
  for (const char32_t codigo : texto.toUcs4()) {
    const std::string caracter = QString::fromUcs4(&codigo, 1).toStdString();
    // A character the code page carries comes back from the round trip unchanged.
    if (Cp1252AUtf8(Utf8ACp1252(caracter)) != caracter) {
      return "\"" + caracter + "\" (U+" + Hexadecimal(codigo, 4) + ")";
    }
  }
  return std::nullopt;
}

std::string DondeCelda(int fila, int columna, const std::string& texto) {
  return "Fila " + std::to_string(fila) + ", columna " + std::to_string(columna) + " (" +
         kEncabezadosGrid[columna] + "): \"" + texto + "\"";
}

std::optional<std::string> RechazoCp1252(const std::string& donde, std::string_view texto) {
  std::optional<std::string> caracter = CaracterFueraDeCp1252(texto);
  if (!caracter) return std::nullopt;
  return donde + " tiene el caracter " + *caracter + ", que Windows-1252 no puede llevar";
}

// Row 0 is skipped, and an ultimaFila beyond the grid simply stops at its last row.
std::optional<std::string> RevisarCeldasCp1252(const std::vector<ModeloForm1::Fila>& grilla,
                                               int ultimaFila, const std::vector<int>& columnas) {
  for (int r = 1; r <= ultimaFila && r < static_cast<int>(grilla.size()); ++r) {
    for (int c : columnas) {
      if (auto rechazo = RechazoCp1252(DondeCelda(r, c, grilla[r][c]), grilla[r][c])) {
        return rechazo;
      }
    }
  }
  return std::nullopt;
}

}  // namespace zunel
