#pragma once
// A read-only table whose rows come from a function, read again on each Refrescar. Each cell
// has its text and the value it sorts by.

#include <QAbstractTableModel>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <vector>

namespace zunel {

struct Celda {
  QString texto;
  QVariant orden;  // numbers sort as numbers; empty: by the text
};
using FilasTabla = std::vector<std::vector<Celda>>;

class ModeloTabla final : public QAbstractTableModel {
 public:
  static constexpr int kRolOrden = Qt::UserRole;

  ModeloTabla(QStringList cabeceras, std::function<FilasTabla()> leer, QObject* padre = nullptr);

  // Reads the rows again; rows that stay keep the view's place and selection.
  void Refrescar();

  int rowCount(const QModelIndex& padre = {}) const override;
  int columnCount(const QModelIndex& padre = {}) const override;
  QVariant data(const QModelIndex& indice, int rol) const override;
  QVariant headerData(int seccion, Qt::Orientation orientacion, int rol) const override;

 private:
  QStringList cabeceras_;
  std::function<FilasTabla()> leer_;
  FilasTabla filas_;
};

// The model's headers and rows, in the order shown, as tab-separated lines.
QString TextoTabla(const QAbstractItemModel& modelo);

}  // namespace zunel
