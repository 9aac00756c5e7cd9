/*
 * Builds the three-page window and keeps it in step with the logic's models. Operator edits are
 * written to the model first, then a handler of Configurador runs, and Mostrar copies the models
 * back to the controls, Form2 included. While it copies the main window's part, reflejando_ is set
 * so that the signals raised by these writes are not taken for edits. Cargar starts the second
 * sequence: load, wait for the window's first expose or a timeout, then place and show the diagram
 * once.
 */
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
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "configurator/delegado_lista.h"
#include "configurator/form2.h"
#include "configurator/lugar_diagrama.h"

namespace zunel {
namespace {

constexpr int kTwipsPorPixel = 15;
constexpr int kEsperaLugarMaxima = 3000;  // ms
constexpr std::array<const char*, 3> kCaptionGuardar = {
    "Procesar en la pagina web", "Guardar Grilla en save.txt", "Leer Grilla desde save.txt"};

QString Q(const std::string& texto) {
  return QString::fromStdString(texto);
}

// A message box sizes itself to its text; a short text would leave too little title bar for the
// title beside the window manager's icon and buttons.
void AnchoParaTitulo(QMessageBox& caja) {
  constexpr int kReservaBarraTitulo = 160;
  QFont titulo = caja.font();
  titulo.setBold(true);
  const int ancho =
      QFontMetrics(titulo).horizontalAdvance(caja.windowTitle()) + kReservaBarraTitulo;
  // QMessageBox arranges its contents in a grid layout, where a spacer of zero height across the
  // full row raises the minimum width. If the cast fails, the box just keeps its natural width.
  if (auto* rejilla = qobject_cast<QGridLayout*>(caja.layout())) {
    rejilla->addItem(new QSpacerItem(ancho, 0), rejilla->rowCount(), 0, 1, rejilla->columnCount());
  }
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
    // Changing which tabs are enabled can make Qt switch pages by itself. Ignoring that signal
    // keeps PaginaActual intact for the setCurrentIndex that follows in Mostrar.
    if (!reflejando_) logica_.Form1.PaginaActual = pagina;
  });
  auto* marco = new QVBoxLayout(this);
  marco->addWidget(CTab);
  // Wide enough for every column of the grid.
  int anchoGrilla = 2 * Grid1->frameWidth() + Grid1->verticalScrollBar()->sizeHint().width();
  for (int c = 0; c < kColumnasGrid; ++c) anchoGrilla += Grid1->columnWidth(c);
  // Within the screen, leaving room for the window manager's frame.
  QSize tamano(anchoGrilla + 48, 560);
  if (screen()) tamano = tamano.boundedTo(screen()->availableSize() - QSize(16, 48));
  resize(tamano);

  // The callback holds this window's pointer, so the logic may call it only while the window
  // exists.
  logica_.MostrarMensaje = [this](const std::string& texto) { MostrarMensaje(texto); };
  // The first copy comes last because it touches controls of all three pages, whose pointers have
  // no value until the pages are built.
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
  // A default button answers Enter only inside a QDialog, and this window is a plain QWidget, so
  // the password field needs its own connection.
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
    // A width of 1275 twips becomes 85 pixels, and the 450 of the number column becomes 30.
    Grid1->setColumnWidth(c, kAnchosGridTwips[c] / kTwipsPorPixel);
  }
  Grid1->verticalHeader()->hide();
  // One line a cell, as VSFlexGrid shows it; a cut text ends in "..." and shows whole as a
  // tooltip.
  Grid1->setWordWrap(false);
  Grid1->verticalHeader()->setDefaultSectionSize(22);
  // The design widths are narrow for today's fonts: headers take two lines.
  QHeaderView* encabezado = Grid1->horizontalHeader();
  encabezado->setDefaultAlignment(Qt::Alignment(Qt::AlignCenter | Qt::TextWordWrap));
  encabezado->setFixedHeight(2 * encabezado->fontMetrics().height() + 8);
  encabezado->setHighlightSections(false);
  Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
  Grid1->setEditTriggers(QAbstractItemView::AllEditTriggers);
  // The table does not take ownership of its delegate; passing Grid1 as parent is what gets it
  // deleted.
  Grid1->setItemDelegate(new DelegadoLista(Grid1));
  // This signal also fires when MostrarGrilla inserts or changes items, which is why CeldaCambiada
  // tests reflejando_ first.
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
  // Showing creates the native window; before that windowHandle() could be null, and it is used
  // below without a check.
  if (!isVisible()) show();
  logica_.Form_Load();
  Mostrar();
  // The window manager places Form1 between its show and its first expose; before that its frame
  // is not where it will be.
  esperandoLugar_ = true;
  if (windowHandle()->isExposed()) {
    MostrarDiagrama();
  } else {
    windowHandle()->installEventFilter(this);
    // A window that is never exposed (started minimized) must not keep the diagram away.
    QTimer::singleShot(kEsperaLugarMaxima, this, &Form1::MostrarDiagrama);
  }
}

bool Form1::eventFilter(QObject* objeto, QEvent* evento) {
  // Further exposes may arrive before the queued call runs and queue more of them; the first one
  // to run clears the flag and the rest do nothing.
  if (esperandoLugar_ && evento->type() == QEvent::Expose && windowHandle()->isExposed()) {
    // After the events already queued: the move and the frame extents come with the expose.
    QTimer::singleShot(0, this, &Form1::MostrarDiagrama);
  }
  return QWidget::eventFilter(objeto, evento);
}

void Form1::MostrarDiagrama() {
  if (!esperandoLugar_) return;
  esperandoLugar_ = false;
  windowHandle()->removeEventFilter(this);
  // Beside this window on its screen; Form2 gets a frame like this one's.
  const QRect marco = frameGeometry();
  // The frame's thickness on each side: a frame starting at 100 around an inner area starting at
  // 104 gives 4. QRect's right() and bottom() lie one short of the true edge, but on both
  // rectangles, so the differences are exact.
  const QMargins bordes(geometry().left() - marco.left(), geometry().top() - marco.top(),
                        marco.right() - geometry().right(), marco.bottom() - geometry().bottom());
  const QSize tamano = form2_.size().grownBy(bordes);
  // With no screen known, this window's own frame stands in for the screen area.
  const QRect pantalla = screen() ? screen()->availableGeometry() : marco;
  // Global coordinates, to match the frame and screen rectangles it is compared with.
  const QRect boton(cmdCommand1->mapToGlobal(QPoint(0, 0)), cmdCommand1->size());
  auto r = [](const QRect& q) { return Rectangulo{q.x(), q.y(), q.width(), q.height()}; };
  const Rectangulo lugar =
      LugarDiagrama(r(marco), r(boton), tamano.width(), tamano.height(), r(pantalla));
  // For a top-level window move() sets the corner of the frame, not of the inner area, which is
  // why the size passed above includes the borders.
  form2_.move(lugar.Left, lugar.Top);
  form2_.show();
}

void Form1::CeldaCambiada(int fila, int columna) {
  if (reflejando_) return;
  // The table has no row for the model's header, so table row 0 is model row 1. The text must be
  // stored before the notification, which expects to find it in the model; Mostrar then shows
  // whatever the logic changed in response.
  logica_.Form1.Grid1[fila + 1][columna] = Grid1->item(fila, columna)->text().toStdString();
  logica_.Grid1_CellChanged(fila + 1, columna);
  Mostrar();
}

void Form1::MostrarGrilla() {
  const auto& modelo = logica_.Form1.Grid1;
  // PonerRows keeps at least the header row, so a grid set through it gives no negative count.
  // Shrinking deletes the surplus items, and added rows start with null items, created below.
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
      // Writing only differences spares needless change signals and repaints when the whole grid
      // is copied after a single edit.
      if (celda->text() != texto) celda->setText(texto);
    }
  }
}

void Form1::Mostrar() {
  const ModeloForm1& modelo = logica_.Form1;
  reflejando_ = true;
  for (int i = 0; i < kCampos; ++i) {
    // setText moves the cursor to the end, so an unchanged field is left alone.
    if (txtText1[i]->text() != Q(modelo.txtText1[i])) txtText1[i]->setText(Q(modelo.txtText1[i]));
  }
  MostrarGrilla();
  // toPlainText returns bare "\n" line ends. Comparing it with "\r\n" text would find a difference
  // at every refresh and throw the operator's scroll position back to the end.
  const QString resultado = Q(modelo.TextResultado).replace("\r\n", "\n");
  if (TextResultado->toPlainText() != resultado) {
    TextResultado->setPlainText(resultado);
    TextResultado->moveCursor(QTextCursor::End);
  }
  for (int p = 0; p < CTab->count(); ++p) CTab->setTabEnabled(p, modelo.PaginaDisponible[p]);
  CTab->setCurrentIndex(modelo.PaginaActual);
  reflejando_ = false;
  // Form2 blocks its own scroll bar signals, so it needs no protection from reflejando_.
  form2_.Mostrar();
}

void Form1::MostrarMensaje(const std::string& texto) {
  // The logic may ask for a message halfway through a handler, before that handler's own Mostrar.
  // Copying the models now lets the operator see the current state behind the box, and exec()
  // holds the logic until it is closed.
  Mostrar();
  QMessageBox caja(QMessageBox::NoIcon, QCoreApplication::applicationName(), Q(texto),
                   QMessageBox::Ok, this);
  AnchoParaTitulo(caja);
  caja.exec();
}

void Form1::closeEvent(QCloseEvent* evento) {
  // Form2 is a top-level window without a parent, so it would outlive this one on the screen and,
  // with Qt's default quit rule, keep the application running.
  form2_.close();
  evento->accept();
}

}  // namespace zunel
