/*
 * Serves a table from a private copy of the rows that a supplied function returns. Views read only
 * that copy, so what they show changes when Refrescar runs and not in between. Refrescar compares
 * the old and new row counts to choose which change to announce to the views.
 */
#include "console/qt/modelo_tabla.h"

namespace zunel {

// Calls leer at once, so whatever it reads must already exist.
ModeloTabla::ModeloTabla(QStringList cabeceras, std::function<FilasTabla()> leer, QObject* padre)
    : QAbstractTableModel(padre), cabeceras_(std::move(cabeceras)), leer_(std::move(leer)) {
  filas_ = leer_();
}

void ModeloTabla::Refrescar() {
  FilasTabla nuevas = leer_();
  const int antes = static_cast<int>(filas_.size());
  const int despues = static_cast<int>(nuevas.size());
  // Fewer rows cause a full reset, which drops the views' selection. Otherwise rows are matched by
  // position: going from 3 to 5 announces rows 3 and 4 as inserted, then rows 0 to 2 as changed.
  if (despues < antes) {
    beginResetModel();
    filas_ = std::move(nuevas);
    endResetModel();
    return;
  }
  if (despues > antes) {
    beginInsertRows({}, antes, despues - 1);
    filas_ = std::move(nuevas);
    endInsertRows();
  } else {
    filas_ = std::move(nuevas);
  }
  if (antes > 0) emit dataChanged(index(0, 0), index(antes - 1, columnCount() - 1));
}

int ModeloTabla::rowCount(const QModelIndex& padre) const {
  return padre.isValid() ? 0 : static_cast<int>(filas_.size());
}

int ModeloTabla::columnCount(const QModelIndex& padre) const {
  return padre.isValid() ? 0 : static_cast<int>(cabeceras_.size());
}

QVariant ModeloTabla::data(const QModelIndex& indice, int rol) const {
  if (!indice.isValid() || indice.row() >= rowCount()) return {};
  const auto& fila = filas_[static_cast<size_t>(indice.row())];
  // A row may hold fewer cells than there are headers; the missing ones read as empty.
  if (indice.column() >= static_cast<int>(fila.size())) return {};
  const Celda& celda = fila[static_cast<size_t>(indice.column())];
  if (rol == Qt::DisplayRole) return celda.texto;
  if (rol == kRolOrden) return celda.orden.isValid() ? celda.orden : QVariant(celda.texto);
  if (rol == Qt::TextAlignmentRole && celda.orden.isValid())
    return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

QVariant ModeloTabla::headerData(int seccion, Qt::Orientation orientacion, int rol) const {
  if (rol != Qt::DisplayRole || orientacion != Qt::Horizontal || seccion >= cabeceras_.size())
    return QAbstractTableModel::headerData(seccion, orientacion, rol);
  return cabeceras_[seccion];
}

// Uses only the model interface, so a sorting proxy passed here yields its own row order.
QString TextoTabla(const QAbstractItemModel& modelo) {
  QString texto;
  auto Linea = [&texto](const QStringList& celdas) { texto += celdas.join('\t') + '\n'; };
  QStringList cabeceras;
  for (int c = 0; c < modelo.columnCount(); ++c)
    cabeceras << modelo.headerData(c, Qt::Horizontal).toString();
  Linea(cabeceras);
  for (int f = 0; f < modelo.rowCount(); ++f) {
    QStringList celdas;
    for (int c = 0; c < modelo.columnCount(); ++c)
      celdas << modelo.data(modelo.index(f, c)).toString();
    Linea(celdas);
  }
  return texto;
}

}  // namespace zunel
