/*
 * Carries the grid to and from a tab-separated text file, skipping row 0 and column 0 both ways.
 * Writing checks every saved cell before it opens the file; reading fills the caller's grid
 * directly, line by line, so rows already filled stay changed if a later line fails.
 */
#include "configurator/archivo_grilla.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>

#include "configurator/texto_cp1252.h"
#include "web/cp1252.h"

namespace zunel {
namespace {

constexpr int kMaximoLineas = 999;

QString NombreQt(const std::filesystem::path& ruta) {
  return QFile::decodeName(QByteArray::fromStdString(ruta.string()));
}

// One invalid sequence turns the whole text to Windows-1252: a byte E9 followed by a tab is not
// UTF-8, so it reads as an accented e.
std::string ComoUtf8(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8);
  QString texto = utf8.decode(bytes);
  if (!utf8.hasError()) return texto.toStdString();
  return Cp1252AUtf8(bytes.toStdString());
}

}  // namespace

std::optional<std::string> EscribirGrilla(const std::filesystem::path& ruta,
                                          const std::vector<ModeloForm1::Fila>& grilla) {
  static const std::vector<int> kColumnasGuardadas = [] {
    std::vector<int> columnas;
    for (int c = 1; c < kColumnasGrid; ++c) columnas.push_back(c);
    return columnas;
  }();
  if (auto rechazo =
          RevisarCeldasCp1252(grilla, static_cast<int>(grilla.size()) - 1, kColumnasGuardadas)) {
    return rechazo;
  }
  std::string texto;
  for (size_t r = 1; r < grilla.size(); ++r) {
    for (int c = 1; c < kColumnasGrid; ++c) texto += grilla[r][c] + "\t";
    texto += "\r\n";
  }
  const std::string bytes = Utf8ACp1252(texto);
  // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed write
  // leaves the earlier file in place.
  QSaveFile archivo(NombreQt(ruta));
  if (!archivo.open(QIODevice::WriteOnly) ||
      archivo.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
          static_cast<qint64>(bytes.size()) ||
      !archivo.commit()) {
    return archivo.errorString().toStdString();
  }
  return std::nullopt;
}

LecturaGrilla LeerGrilla(const std::filesystem::path& ruta,
                         std::vector<ModeloForm1::Fila>& grilla) {
  LecturaGrilla lectura;
  QFile archivo(NombreQt(ruta));
  if (!archivo.open(QIODevice::ReadOnly)) return lectura;
  const QByteArray leido = archivo.readAll();
  if (archivo.error() != QFileDevice::NoError || leido.isEmpty() || grilla.size() < 2) {
    return lectura;
  }
  const std::string texto = ComoUtf8(leido);

  size_t pos = 0;
  for (int r = 1; r <= kMaximoLineas; ++r) {
    // A line ends at CR LF, or at a lone CR or LF.
    size_t fin = std::min(texto.find_first_of("\r\n", pos), texto.size());
    const std::string linea = texto.substr(pos, fin - pos);
    // At the end of the text fin equals its size, which compare still accepts; pos then goes past
    // the end and the loop stops.
    pos = fin + (texto.compare(fin, 2, "\r\n") == 0 ? 2 : 1);

    const int tabs = static_cast<int>(std::count(linea.begin(), linea.end(), '\t'));
    // Column c goes up to tabs, so this bound keeps the writes below inside the row. With fewer
    // tabs the remaining columns keep their old texts, and text after the last tab is dropped.
    if (tabs >= kColumnasGrid) return lectura;
    size_t campo = 0;
    for (int c = 1; c <= tabs; ++c) {
      size_t tab = linea.find('\t', campo);
      grilla[r][c] = linea.substr(campo, tab - campo);
      campo = tab + 1;
    }
    lectura.Filas.push_back(r);
    if (pos >= texto.size() || r == static_cast<int>(grilla.size()) - 1) break;
  }
  lectura.Bien = true;
  return lectura;
}

}  // namespace zunel
