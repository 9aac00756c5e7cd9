#include "configurator/delegado_lista.h"

#include <QComboBox>

#include "configurator/modelo_form1.h"

namespace zunel {

QWidget* DelegadoLista::createEditor(QWidget* padre, const QStyleOptionViewItem& opcion,
                                     const QModelIndex& indice) const {
  const std::string_view lista = ListaColumna(indice.column());
  if (lista.empty()) return QStyledItemDelegate::createEditor(padre, opcion, indice);
  auto* combo = new QComboBox(padre);
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->addItems(QString::fromUtf8(lista.data(), static_cast<qsizetype>(lista.size())).split('|'));
  return combo;
}

void DelegadoLista::setEditorData(QWidget* editor, const QModelIndex& indice) const {
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    combo->setCurrentText(indice.data(Qt::EditRole).toString());
    return;
  }
  QStyledItemDelegate::setEditorData(editor, indice);
}

void DelegadoLista::setModelData(QWidget* editor, QAbstractItemModel* modelo,
                                 const QModelIndex& indice) const {
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    modelo->setData(indice, combo->currentText(), Qt::EditRole);
    return;
  }
  QStyledItemDelegate::setModelData(editor, modelo, indice);
}

}  // namespace zunel
