/*
 * Picks a cell's editor by its column: a combo box where ListaColumna offers choices, Qt's own
 * editor elsewhere. The text then travels from model to editor and back according to the editor's
 * type, so these two steps need no second look at the column. Tooltip requests are answered here
 * too, by measuring the text against the cell.
 */
#include "configurator/delegado_lista.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QHelpEvent>
#include <QToolTip>

#include "configurator/modelo_form1.h"

namespace zunel {

QWidget* DelegadoLista::createEditor(QWidget* padre, const QStyleOptionViewItem& opcion,
                                     const QModelIndex& indice) const {
  const std::string_view lista = ListaColumna(indice.column());
  if (lista.empty()) return QStyledItemDelegate::createEditor(padre, opcion, indice);
  auto* combo = new QComboBox(padre);
  combo->setEditable(true);
  // Without this, Enter would add typed text to the list of this short-lived editor; setModelData
  // takes the current text whether or not it is listed.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->addItems(QString::fromUtf8(lista.data(), static_cast<qsizetype>(lista.size())).split('|'));
  return combo;
}

void DelegadoLista::setEditorData(QWidget* editor, const QModelIndex& indice) const {
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    // On an editable combo this fills the edit line even when the text is none of the choices, so
    // free text survives reopening the cell.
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

bool DelegadoLista::helpEvent(QHelpEvent* evento, QAbstractItemView* vista,
                              const QStyleOptionViewItem& opcion, const QModelIndex& indice) {
  if (evento->type() != QEvent::ToolTip || !indice.isValid()) {
    return QStyledItemDelegate::helpEvent(evento, vista, opcion, indice);
  }
  // The width the cell would need for its whole text on one line, margins included.
  QStyleOptionViewItem unaLinea = opcion;
  // A wrapped hint could fit the cell's width while the painted line is cut.
  unaLinea.features &= ~QStyleOptionViewItem::WrapText;
  const QString texto = indice.data(Qt::DisplayRole).toString();
  if (!texto.isEmpty() && sizeHint(unaLinea, indice).width() > opcion.rect.width()) {
    QToolTip::showText(evento->globalPos(), texto, vista->viewport(), opcion.rect);
  } else {
    QToolTip::hideText();
  }
  return true;
}

}  // namespace zunel
