#pragma once
// The grid's choice lists: an editable combo box offering the column's choices, the cell
// staying free text.

#include <QStyledItemDelegate>

namespace zunel {

class DelegadoLista final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* padre, const QStyleOptionViewItem& opcion,
                        const QModelIndex& indice) const override;
  void setEditorData(QWidget* editor, const QModelIndex& indice) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* modelo,
                    const QModelIndex& indice) const override;
};

}  // namespace zunel
