#pragma once
// The grid's cells: an editable combo box offering the column's choices, the cell staying free
// text; a cell whose text is cut shows it whole as a tooltip.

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
  bool helpEvent(QHelpEvent* evento, QAbstractItemView* vista, const QStyleOptionViewItem& opcion,
                 const QModelIndex& indice) override;
};

}  // namespace zunel
