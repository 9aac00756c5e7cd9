#include "configurator/form1.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include "configurator/delegado_lista.h"
#include "configurator/form2.h"

namespace zunel {
namespace {

constexpr int kTwipsPorPixel = 15;
constexpr std::array<const char*, 3> kCaptionGuardar = {
    "Procesar en la pagina web", "Guardar Grilla en save.txt", "Leer Grilla desde save.txt"};

QString Q(const std::string& texto) {
  return QString::fromStdString(texto);
}

}  // namespace

Form1::Form1(Configurador& logica, Form2& form2) : logica_(logica), form2_(form2) {
  setObjectName("Form1");
  setWindowTitle(kCaptionForm1);
  CTab = new QTabWidget(this);
  CTab->setObjectName("CTab");
  CTab->addTab(PaginaInicio(), kCaptionPaginas[kPaginaInicio]);
  CTab->addTab(PaginaConfiguracion(), kCaptionPaginas[kPaginaConfiguracion]);
  TextResultado = new QPlainTextEdit;
  TextResultado->setObjectName("TextResultado");
  TextResultado->setReadOnly(true);
  TextResultado->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  TextResultado->setLineWrapMode(QPlainTextEdit::NoWrap);
  TextResultado->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  TextResultado->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  CTab->addTab(TextResultado, kCaptionPaginas[kPaginaResultado]);
  connect(CTab, &QTabWidget::currentChanged, this, [this](int pagina) {
    if (!reflejando_) logica_.Form1.PaginaActual = pagina;
  });
  auto* marco = new QVBoxLayout(this);
  marco->addWidget(CTab);
  // Wide enough for every column of the grid.
  int anchoGrilla = 2 * Grid1->frameWidth() + Grid1->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < kColumnasGrid; ++c) anchoGrilla += Grid1->columnWidth(c);
  resize(anchoGrilla + 48, 560);

  logica_.MostrarMensaje = [this](const std::string& texto) { MostrarMensaje(texto); };
  Mostrar();
}

QWidget* Form1::PaginaInicio() {
  auto* pagina = new QWidget;
  auto* campos = new QGridLayout(pagina);
  campos->setHorizontalSpacing(12);
  for (int i = 0; i < kCampos; ++i) {
    lblNombreDe[i] = new QLabel(kEtiquetasCampos[i]);
    lblNombreDe[i]->setObjectName(QString("lblNombreDe_%1").arg(i));
    txtText1[i] = new QLineEdit;
    txtText1[i]->setObjectName(QString("txtText1_%1").arg(i));
    txtText1[i]->setFixedWidth(240);
    lblNombreDe[i]->setBuddy(txtText1[i]);
    campos->addWidget(lblNombreDe[i], i, 0);
    campos->addWidget(txtText1[i], i, 1);
    connect(txtText1[i], &QLineEdit::textChanged, this, [this, i](const QString& texto) {
      if (!reflejando_) logica_.Form1.txtText1[i] = texto.toStdString();
    });
  }
  txtText1[kClave]->setEchoMode(QLineEdit::Password);
  txtText1[kClave]->setStyleSheet("lineedit-password-character: 42");
  cmdCommand1 = new QPushButton("Procesar");
  cmdCommand1->setObjectName("cmdCommand1");
  cmdCommand1->setDefault(true);
  campos->addWidget(cmdCommand1, kCampos, 1, Qt::AlignRight);
  connect(cmdCommand1, &QPushButton::clicked, this, [this] {
    logica_.cmdCommand1_Click();
    Mostrar();
  });
  connect(txtText1[kClave], &QLineEdit::returnPressed, cmdCommand1, &QPushButton::click);

  // The fields keep to the top left corner.
  campos->setColumnStretch(2, 1);
  campos->setRowStretch(kCampos + 1, 1);
  return pagina;
}

QWidget* Form1::PaginaConfiguracion() {
  auto* pagina = new QWidget;
  Grid1 = new QTableWidget(0, kColumnasGrid);
  Grid1->setObjectName("Grid1");
  QStringList encabezados;
  for (const char* e : kEncabezadosGrid) encabezados << e;
  Grid1->setHorizontalHeaderLabels(encabezados);
  for (int c = 0; c < kColumnasGrid; ++c) {
    Grid1->setColumnWidth(c, kAnchosGridTwips[c] / kTwipsPorPixel);
  }
  Grid1->verticalHeader()->hide();
  Grid1->verticalHeader()->setDefaultSectionSize(22);
  // The design widths are narrow for today's fonts: headers take two lines.
  QHeaderView* encabezado = Grid1->horizontalHeader();
  encabezado->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
  encabezado->setFixedHeight(2 * encabezado->fontMetrics().height() + 8);
  encabezado->setHighlightSections(false);
  Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
  Grid1->setItemDelegate(new DelegadoLista(Grid1));
  connect(Grid1, &QTableWidget::cellChanged, this, &Form1::CeldaCambiada);

  auto* botones = new QHBoxLayout;
  for (int i = 0; i < 3; ++i) {
    cmdGuardar[i] = new QPushButton(kCaptionGuardar[i]);
    cmdGuardar[i]->setObjectName(QString("cmdGuardar_%1").arg(i));
    botones->addWidget(cmdGuardar[i]);
    connect(cmdGuardar[i], &QPushButton::clicked, this, [this, i] {
      logica_.cmdGuardar_Click(i);
      Mostrar();
    });
  }
  botones->addStretch();
  auto* columna = new QVBoxLayout(pagina);
  columna->addWidget(Grid1);
  columna->addLayout(botones);
  return pagina;
}

void Form1::Cargar() {
  // Beside this window, or below it, where the screen has room; else where the platform puts it.
  const QRect pantalla = screen() ? screen()->availableGeometry() : QRect();
  for (QPoint esquina :
       {frameGeometry().topRight() + QPoint(1, 0), frameGeometry().bottomLeft() + QPoint(0, 1)}) {
    if (pantalla.contains(QRect(esquina, form2_.frameGeometry().size()))) {
      form2_.move(esquina);
      break;
    }
  }
  form2_.show();
  logica_.Form_Load();
  Mostrar();
}

void Form1::CeldaCambiada(int fila, int columna) {
  if (reflejando_) return;
  logica_.Form1.Grid1[fila + 1][columna] = Grid1->item(fila, columna)->text().toStdString();
  logica_.Grid1_CellChanged(fila + 1, columna);
  Mostrar();
}

void Form1::MostrarGrilla() {
  const auto& modelo = logica_.Form1.Grid1;
  Grid1->setRowCount(logica_.Form1.Rows() - 1);
  for (int r = 1; r < logica_.Form1.Rows(); ++r) {
    for (int c = 0; c < kColumnasGrid; ++c) {
      QTableWidgetItem* celda = Grid1->item(r - 1, c);
      if (!celda) {
        celda = new QTableWidgetItem;
        if (c == kColNumero) {
          // The fixed column: the row number, not for editing.
          celda->setFlags(Qt::ItemIsEnabled);
          celda->setBackground(palette().button());
          celda->setTextAlignment(Qt::AlignCenter);
        }
        Grid1->setItem(r - 1, c, celda);
      }
      const QString texto = Q(modelo[r][c]);
      if (celda->text() != texto) celda->setText(texto);
    }
  }
}

void Form1::Mostrar() {
  const ModeloForm1& modelo = logica_.Form1;
  reflejando_ = true;
  for (int i = 0; i < kCampos; ++i) {
    if (txtText1[i]->text() != Q(modelo.txtText1[i])) txtText1[i]->setText(Q(modelo.txtText1[i]));
  }
  MostrarGrilla();
  const QString resultado = Q(modelo.TextResultado).replace("\r\n", "\n");
  if (TextResultado->toPlainText() != resultado) {
    TextResultado->setPlainText(resultado);
    TextResultado->moveCursor(QTextCursor::End);
  }
  for (int p = 0; p < CTab->count(); ++p) CTab->setTabEnabled(p, modelo.PaginaDisponible[p]);
  CTab->setCurrentIndex(modelo.PaginaActual);
  reflejando_ = false;
  form2_.Mostrar();
}

void Form1::MostrarMensaje(const std::string& texto) {
  Mostrar();
  QMessageBox caja(QMessageBox::NoIcon, QCoreApplication::applicationName(), Q(texto),
                   QMessageBox::Ok, this);
  caja.exec();
}

void Form1::closeEvent(QCloseEvent* evento) {
  form2_.close();
  evento->accept();
}

}  // namespace zunel
