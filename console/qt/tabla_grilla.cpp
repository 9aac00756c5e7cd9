/*
 * Shows the sensor grid model in an editable table and carries edits back to it. The constructor
 * builds one item per cell and then calls Refrescar, which copies header and cell texts from the
 * model whenever its version number differs from the one last drawn. An edit travels the other way
 * through the itemChanged handler, and mostrando_ keeps the two directions apart. The type column
 * is edited through a drop-down delegate whose choice is written as soon as it is made.
 */
#include "console/qt/tabla_grilla.h"

#include <QComboBox>
#include <QHeaderView>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "console/tipos_grilla.h"

namespace zunel {
namespace {

// The twips of the grid's column widths, 15 to a pixel at 96 dpi.
constexpr int Px(int twips) {
  // Whole-number division drops the remainder: 1000 twips give 66 pixels.
  return twips / 15;
}

// A drop-down list that chooses among the type texts. A cell may hold another text (the
// module view writes "Desconocido", for example): the list then offers it too, so that
// opening and leaving the list changes nothing.
class DelegadoTipo final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QWidget* createEditor(QWidget* padre, const QStyleOptionViewItem&,
                        const QModelIndex&) const override {
    auto* lista = new QComboBox(padre);
    lista->setObjectName("listaTipo");
    lista->addItems(
        QString::fromUtf8(kListaTiposGrilla.data(), kListaTiposGrilla.size()).split('|'));
    // A choice is committed and the list closed at once, without waiting for the focus to leave
    // the cell. The casts are needed because createEditor is const while the delegate's signals
    // are not.
    connect(lista, &QComboBox::activated, this, [this, lista] {
      emit const_cast<DelegadoTipo*>(this)->commitData(lista);
      emit const_cast<DelegadoTipo*>(this)->closeEditor(lista);
    });
    return lista;
  }

  void setEditorData(QWidget* editor, const QModelIndex& indice) const override {
    auto* lista = static_cast<QComboBox*>(editor);
    const QString texto = indice.data(Qt::EditRole).toString();
    int i = lista->findText(texto, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0) {
      lista->insertItem(0, texto);
      i = 0;
    }
    lista->setCurrentIndex(i);
  }

  void setModelData(QWidget* editor, QAbstractItemModel* modelo,
                    const QModelIndex& indice) const override {
    modelo->setData(indice, static_cast<QComboBox*>(editor)->currentText(), Qt::EditRole);
  }
};

}  // namespace

// Table row f stands for model row f + kFijasGrilla, since the header row is not a table row;
// columns keep the same number in both.
TablaGrilla::TablaGrilla(Grilla& grilla, QWidget* padre)
    : QTableWidget(grilla.Filas() - kFijasGrilla, kColumnasGrilla, padre), grilla_(grilla) {
  setObjectName("Grilla");
  verticalHeader()->hide();
  verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setItemDelegateForColumn(kColumnaTipo, new DelegadoTipo(this));
  int ancho = 0;
  for (int c = 0; c < kColumnasGrilla; ++c) {
    setColumnWidth(c, Px(kAnchosGrillaTwips[c]));
    ancho += Px(kAnchosGrillaTwips[c]);
  }
  // The widths are summed after rounding, so the total matches the columns as set; the scroll bar
  // and both frame edges are added so that they do not cover the last column.
  setMinimumWidth(ancho + verticalScrollBar()->sizeHint().width() + 2 * frameWidth());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

  for (int f = 0; f < rowCount(); ++f) {
    for (int c = 0; c < kColumnasGrilla; ++c) {
      auto* celda = new QTableWidgetItem;
      if (c < kFijasGrilla) {
        // Setting only this flag takes away editing and selection.
        celda->setFlags(Qt::ItemIsEnabled);
        celda->setBackground(palette().button());
      } else if (c != kColumnaTipo) {
        celda->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      }
      setItem(f, c, celda);
    }
  }
  connect(this, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* celda) {
    // setText in Refrescar raises this signal too; without the test, drawing the model would write
    // every changed cell back into it.
    if (mostrando_) return;
    grilla_.Fijar(celda->row() + kFijasGrilla, celda->column(), celda->text().toStdString());
    // Taking over the version keeps the table's own edit from causing a full redraw at the next
    // Refrescar.
    version_ = grilla_.Version();
  });
  Refrescar();
}

void TablaGrilla::Refrescar() {
  // version_ starts at 0, so a model whose version is also 0 would stay undrawn without primera_.
  if (!primera_ && version_ == grilla_.Version()) return;
  mostrando_ = true;
  QStringList encabezados;
  for (int c = 0; c < kColumnasGrilla; ++c)
    encabezados << QString::fromStdString(grilla_.Texto(0, c));
  setHorizontalHeaderLabels(encabezados);
  for (int f = 0; f < rowCount(); ++f) {
    for (int c = 0; c < kColumnasGrilla; ++c) {
      const QString texto = QString::fromStdString(grilla_.Texto(f + kFijasGrilla, c));
      QTableWidgetItem* celda = item(f, c);
      if (celda->text() != texto) celda->setText(texto);
    }
  }
  mostrando_ = false;
  version_ = grilla_.Version();
  primera_ = false;
}

}  // namespace zunel
