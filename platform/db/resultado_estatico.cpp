/*
 * Copies an executed query's rows into memory as optional texts and walks them with an index. The
 * index starts on the first row, so a caller reads while Fin is false and calls Siguiente after
 * each row. Column names are lowered both when stored and when looked up, so Texto ignores their
 * letter case.
 */
#include "platform/db/resultado_estatico.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <algorithm>
#include <cctype>

namespace zunel {
namespace {

std::string Minusculas(std::string_view texto) {
  std::string r(texto);
  std::transform(r.begin(), r.end(), r.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return r;
}

std::string TextoDe(const QVariant& valor) {
  switch (valor.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
      // Plain digits: "1e+09" would read back as 1 to a leading-number reader.
      return QString::number(valor.toDouble(), 'f', QLocale::FloatingPointShortest).toStdString();
    // Kept byte for byte; toString would decode it as UTF-8 first and could change it.
    case QMetaType::QByteArray:
      return valor.toByteArray().toStdString();
    default:
      return valor.toString().toStdString();
  }
}

}  // namespace

std::unique_ptr<ResultadoEstatico> ResultadoEstatico::Leer(QSqlQuery& consulta) {
  auto r = std::make_unique<ResultadoEstatico>();
  const QSqlRecord registro = consulta.record();
  const int columnas = registro.count();
  for (int i = 0; i < columnas; ++i) {
    r->columnas_.push_back(Minusculas(registro.fieldName(i).toStdString()));
  }
  while (consulta.next()) {
    auto& fila = r->filas_.emplace_back();
    fila.reserve(columnas);
    for (int i = 0; i < columnas; ++i) {
      if (consulta.isNull(i)) {
        fila.emplace_back();
      } else {
        fila.emplace_back(TextoDe(consulta.value(i)));
      }
    }
  }
  // next() returns false at the end and on a fault alike; only lastError tells them apart.
  if (consulta.lastError().isValid()) return nullptr;
  return r;
}

bool ResultadoEstatico::Fin() const {
  return actual_ >= filas_.size();
}

// True means the index moved, not that a row is there: from the last row it returns true and Fin
// then holds.
bool ResultadoEstatico::Siguiente() {
  if (Fin()) return false;
  ++actual_;
  return true;
}

std::optional<std::string> ResultadoEstatico::Texto(std::string_view columna) const {
  if (Fin()) return std::nullopt;
  const std::string buscada = Minusculas(columna);
  // The first of equal names, as a result with a column twice (a1.LecturaValor) reads it.
  const auto it = std::find(columnas_.begin(), columnas_.end(), buscada);
  // An unknown column, a NULL and no current row all give nullopt; an empty string stays a value.
  if (it == columnas_.end()) return std::nullopt;
  return filas_[actual_][static_cast<size_t>(it - columnas_.begin())];
}

}  // namespace zunel
