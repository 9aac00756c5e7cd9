// Form1 and Form2 as real widgets on the offscreen platform: their controls, and that they show
// the models and hand the operator's actions to the logic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolTip>

#include "configurator/form1.h"
#include "configurator/form2.h"
#include "tests/configurator/banco.h"

namespace zunel::prueba {
namespace {

// Drives the two windows as an operator would: the fixture shows Form1, waits for the diagram, and
// the tests then find controls by object name, type into them and click. What comes back is read
// from the widgets, from the logic's model and, for the processing, from the plant database. Grid
// rows count from 0 in the widget but from 1 in the model and in the diagram's boxes, so widget
// row 2 is Grid1[3] and box 3. A message box blocks the click that opens it, so CerrarMensaje has
// to be called before the click.
class Ventanas : public Banco {
 protected:
  // Form1 takes a reference to Form2, so form2 is declared and built first, and destroyed last.
  Ventanas() : form2(logica.Form2), form1(logica, form2) {
    form1.show();
    form1.Cargar();
    // The diagram follows once Form1 has been exposed.
    QDeadlineTimer plazo(10000);
    // The diagram shows only while events are being processed, hence the loop. Running out of time
    // is not reported here; the first test checks that the diagram is visible.
    while (!form2.isVisible() && !plazo.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
  }
  ~Ventanas() override { form1.close(); }

  // Searches Form1 unless another window is given. ASSERT_NE works only in functions returning
  // void, so a missing control is recorded with its name and the null pointer is returned.
  template <typename T>
  T* Control(const char* nombre, QWidget* en = nullptr) {
    T* c = (en ? en : static_cast<QWidget*>(&form1))->findChild<T*>(nombre);
    EXPECT_NE(c, nullptr) << nombre;
    return c;
  }
  // The temporary string lives until the end of the full expression, so the pointer from c_str()
  // holds for the whole search.
  QLineEdit* Campo(int i) { return Control<QLineEdit>(("txtText1_" + std::to_string(i)).c_str()); }
  QGroupBox* Caja(int i) {
    return Control<QGroupBox>(("Frame1_" + std::to_string(i)).c_str(), &form2);
  }

  // Closes the next message box when it is up, and keeps its text.
  void CerrarMensaje() {
    // The timer fires inside the event loop that the open box runs, which is how the code gets to
    // act while click() is still blocked. With no box up it records nothing, so an empty
    // textosMensaje after the click means that none appeared. Having form1 as its context, the
    // timer dies with the window.
    QTimer::singleShot(0, &form1, [this] {
      if (auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        textosMensaje.push_back(caja->text().toStdString());
        caja->accept();
      }
    });
  }

  // Goes through the fields and the button, not the model, so the path from widget to logic is
  // tested too. The server's address and port are those of this test's own simweb.
  void EntrarConLaVentana(int camaras, const char* clave = kClaveEntrega) {
    Campo(kNumeroCamaras)->setText(QString::number(camaras));
    Campo(kIpServidor)->setText(QString::fromStdString(simweb.Direccion()));
    Campo(kPuertoServidor)->setText(QString::number(simweb.Puerto()));
    Campo(kClave)->setText(clave);
    CerrarMensaje();
    Control<QPushButton>("cmdCommand1")->click();
  }

  Form2 form2;
  Form1 form1;
  std::vector<std::string> textosMensaje;
};

TEST_F(Ventanas, Form1TieneSusControles) {
  EXPECT_EQ(form1.objectName(), "Form1");
  EXPECT_EQ(form1.windowTitle(), "Configuracion Nodera 2");
  auto* tab = Control<QTabWidget>("CTab");
  ASSERT_EQ(tab->count(), 3);
  for (int p = 0; p < 3; ++p) EXPECT_EQ(tab->tabText(p), kCaptionPaginas[p]);
  EXPECT_EQ(tab->currentIndex(), kPaginaInicio);
  // Compared as one array, so a failure shows the state of all three pages at once.
  EXPECT_EQ((std::array{tab->isTabEnabled(0), tab->isTabEnabled(1), tab->isTabEnabled(2)}),
            (std::array{true, false, false}));

  for (int i = 0; i < kCampos; ++i) {
    SCOPED_TRACE(i);
    auto* etiqueta = Control<QLabel>(("lblNombreDe_" + std::to_string(i)).c_str());
    EXPECT_EQ(etiqueta->text(), kEtiquetasCampos[i]);
    EXPECT_EQ(Campo(i)->text(), kTextosInicialesCampos[i]);
  }
  EXPECT_EQ(Campo(kIpServidor)->text(), "localhost");
  EXPECT_EQ(Campo(kClave)->echoMode(), QLineEdit::Password);
  EXPECT_EQ(Campo(kClave)->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr,
                                              Campo(kClave)),
            '*');
  EXPECT_EQ(Control<QPushButton>("cmdCommand1")->text(), "Procesar");

  auto* grid = Control<QTableWidget>("Grid1");
  ASSERT_EQ(grid->columnCount(), 18);
  EXPECT_EQ(grid->rowCount(), 0);
  for (int c = 0; c < 18; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(grid->horizontalHeaderItem(c)->text(), kEncabezadosGrid[c]);
    // There are 1440 twips to an inch, so at 96 pixels per inch one pixel is 15 twips.
    EXPECT_EQ(grid->columnWidth(c), kAnchosGridTwips[c] / 15);
  }
  const char* guardar[] = {"Procesar en la pagina web", "Guardar Grilla en save.txt",
                           "Leer Grilla desde save.txt"};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Control<QPushButton>(("cmdGuardar_" + std::to_string(i)).c_str())->text(),
              guardar[i]);
  }
  auto* resultado = Control<QPlainTextEdit>("TextResultado");
  EXPECT_EQ(resultado->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_EQ(resultado->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
  EXPECT_TRUE(form2.isVisible()) << "the diagram opens with the window";
}

TEST_F(Ventanas, Form2TieneSusControles) {
  EXPECT_EQ(form2.windowTitle(), "Diagrama Planta");
  EXPECT_EQ(form2.size(), QSize(833, 390));
  EXPECT_EQ(form2.font().family(), "Tahoma");
  EXPECT_DOUBLE_EQ(form2.font().pointSizeF(), 8.25);
  // The boxes exist from the start, hidden and with their initial title; entering the chambers
  // shows and names them.
  for (int i = 0; i < kCajas; ++i) {
    EXPECT_FALSE(Caja(i)->isVisible()) << i;
    EXPECT_EQ(Caja(i)->title(), "Frame1") << i;
  }
  auto* h = Control<QScrollBar>("HScroll1", &form2);
  auto* v = Control<QScrollBar>("VScroll1", &form2);
  for (QScrollBar* barra : {h, v}) {
    EXPECT_EQ(barra->minimum(), 0);
    EXPECT_EQ(barra->maximum(), 1800);
    EXPECT_EQ(barra->value(), 0);
  }
  EXPECT_EQ(h->geometry(), QRect(0, 368, 817, 17));
  EXPECT_EQ(v->geometry(), QRect(816, 0, 17, 360));
  // The bars follow the window's size by fixed offsets. The horizontal one sits at height - 22 and
  // is width - 16 long: 390 gives 368, 600 gives 578. The vertical one sits at width - 17 and is
  // height - 30 long: 833 gives 816, 600 gives 570.
  form2.resize(1000, 600);
  EXPECT_EQ(h->geometry(), QRect(0, 578, 984, 17));
  EXPECT_EQ(v->geometry(), QRect(983, 0, 17, 570));
}

TEST_F(Ventanas, LaEntradaLlenaLaGrillaYElDiagrama) {
  EntrarConLaVentana(8);
  EXPECT_EQ(textosMensaje, std::vector<std::string>{});
  auto* grid = Control<QTableWidget>("Grid1");
  ASSERT_EQ(grid->rowCount(), 8);
  EXPECT_EQ(grid->item(7, kColNumero)->text(), "8");
  EXPECT_FALSE(grid->item(7, kColNumero)->flags() & Qt::ItemIsEditable);
  EXPECT_EQ(grid->item(7, kColX)->text(), "30");
  // Chamber 8 opens the second row of the diagram: X is back at 30, and Y is 150 below the 20 of
  // the first row.
  EXPECT_EQ(grid->item(7, kColY)->text(), "170");
  EXPECT_EQ(grid->item(7, kColTipoCamara)->text(), "NDRA");
  EXPECT_EQ(Control<QTabWidget>("CTab")->currentIndex(), kPaginaConfiguracion);
  EXPECT_TRUE(Caja(8)->isVisible());
  EXPECT_FALSE(Caja(9)->isVisible());
  EXPECT_EQ(Caja(8)->geometry(), QRect(30, 170, 100, 150));

  // Setting an item's text takes the same route as an edit by the operator: the change reaches the
  // model and, from there, the box in the diagram.
  grid->item(2, kColAlto)->setText("200");
  grid->item(2, kColNombre)->setText("Norte");
  EXPECT_EQ(logica.Form1.Grid1[3][kColNombre], "Norte");
  EXPECT_EQ(Caja(3)->geometry(), QRect(270, 20, 100, 200));
  EXPECT_EQ(Caja(3)->title(), "Norte");

  Control<QScrollBar>("HScroll1", &form2)->setValue(100);
  // Scrolling moves the boxes against the bar's value, 30 - 100 = -70, and leaves the vertical
  // position as it was.
  EXPECT_EQ(Caja(1)->geometry(), QRect(-70, 20, 100, 150));
  // Boxes are used from 1 on, so box 0 stays hidden even with chambers entered.
  EXPECT_FALSE(Caja(0)->isVisible());
}

TEST_F(Ventanas, LasListasDeEleccion) {
  EntrarConLaVentana(1);
  auto* grid = Control<QTableWidget>("Grid1");
  const struct {
    int columna;
    QStringList opciones;
  } casos[] = {{kColPuerta, {"Abajo", "AbajoCentro"}}, {kColTipoCamara, {"NDRA", "PANE", "FUMI"}}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.columna);
    QStyleOptionViewItem opcion;
    const QModelIndex indice = grid->model()->index(0, c.columna);
    // The editor is asked for directly from the delegate, with no need to open the cell. The
    // unique_ptr owns it and deletes it before the grid, its parent, goes.
    std::unique_ptr<QWidget> editor(grid->itemDelegate()->createEditor(grid, opcion, indice));
    auto* combo = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(combo, nullptr);
    EXPECT_TRUE(combo->isEditable()) << "the cell stays free text";
    QStringList opciones;
    for (int i = 0; i < combo->count(); ++i) opciones << combo->itemText(i);
    EXPECT_EQ(opciones, c.opciones);
    // "Lateral" is in neither list, so its arrival in the model shows that typed text is kept as
    // it is.
    combo->setCurrentText("Lateral");
    grid->itemDelegate()->setModelData(combo, grid->model(), indice);
    EXPECT_EQ(logica.Form1.Grid1[1][c.columna], "Lateral");
  }
  std::unique_ptr<QWidget> editor(grid->itemDelegate()->createEditor(
      grid, QStyleOptionViewItem(), grid->model()->index(0, kColNombre)));
  EXPECT_EQ(qobject_cast<QComboBox*>(editor.get()), nullptr);
}

TEST_F(Ventanas, ClaveIncorrectaEnUnaCajaDeMensaje) {
  EntrarConLaVentana(4, "kpw9120");
  EXPECT_EQ(textosMensaje, std::vector<std::string>{"Clave incorrecta"});
  // The grid gets its four rows even with a wrong password; what stays shut is the page that holds
  // it.
  EXPECT_EQ(Control<QTableWidget>("Grid1")->rowCount(), 4);
  EXPECT_FALSE(Control<QTabWidget>("CTab")->isTabEnabled(kPaginaConfiguracion));
}

TEST_F(Ventanas, ProcesarMuestraElResultado) {
  EntrarConLaVentana(1);
  Control<QTableWidget>("Grid1")->item(0, kColNombre)->setText("Norte");
  // If the processing did open a message box, the test would hang in it; this closes it and lets
  // the check below fail with its text.
  CerrarMensaje();
  Control<QPushButton>("cmdGuardar_0")->click();
  EXPECT_EQ(textosMensaje, std::vector<std::string>{});
  auto* tab = Control<QTabWidget>("CTab");
  EXPECT_TRUE(tab->isTabEnabled(kPaginaResultado));
  EXPECT_EQ(tab->currentIndex(), kPaginaResultado);
  // Only the name was filled in, so the log has no panel or sensor lines for the chamber.
  EXPECT_EQ(Control<QPlainTextEdit>("TextResultado")->toPlainText().toStdString(),
            "---Inicio del proceso---\nOK : Borrado exitoso\nOK : Configuracion exitosa\n"
            "OK: Camara 1 'Norte' ingresada ------------\n---Fin del Proceso---\n"
            "*********************\n* Reinicie el zunel *\n*********************\n");
  EXPECT_EQ(Tabla("select nombre_camara from zq_camara"), (Filas{{"Norte "}}));
}

// A group box would take "&" as its mnemonic mark and hide it.
TEST_F(Ventanas, ElAmpersandSeVeEnLaCaja) {
  EntrarConLaVentana(1);
  Control<QTableWidget>("Grid1")->item(0, kColNombre)->setText("Frutas & Co");
  // In a title "&&" draws a single "&" and "&" alone marks a shortcut, so the second check makes
  // sure that no shortcut came out of the name.
  EXPECT_EQ(Caja(1)->title(), "Frutas && Co");
  EXPECT_TRUE(QKeySequence::mnemonic(Caja(1)->title()).isEmpty());
  EXPECT_EQ(logica.Form1.Grid1[1][kColNombre], "Frutas & Co") << "the name itself stays";
}

// The title bar holds the box's title beside the window manager's icon and buttons.
TEST_F(Ventanas, LaCajaDeMensajeCabeSuTitulo) {
  const QString nombre = QCoreApplication::applicationName();
  QCoreApplication::setApplicationName("Configuracion de la planta Fruticola");
  int ancho = 0, anchoTitulo = 0;
  QTimer::singleShot(0, &form1, [&] {
    if (auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      // Measured in bold, the wider case, as title bars are often drawn that way.
      QFont negrita = caja->font();
      negrita.setBold(true);
      anchoTitulo = QFontMetrics(negrita).horizontalAdvance(caja->windowTitle());
      ancho = caja->width();
      caja->accept();
    }
  });
  Campo(kClave)->setText("otra");
  Control<QPushButton>("cmdCommand1")->click();
  // The name belongs to the whole process, so it is put back before the ASSERT below, which could
  // leave the test early.
  QCoreApplication::setApplicationName(nombre);
  ASSERT_GT(anchoTitulo, 0) << "no message box";
  EXPECT_GT(ancho, anchoTitulo + 120);
}

// A cell too narrow for its text shows it whole as a tooltip; one that fits shows none.
TEST_F(Ventanas, LaCeldaCortadaMuestraSuTexto) {
  EntrarConLaVentana(1);
  auto* grid = Control<QTableWidget>("Grid1");
  const QString largo = "Camara de prefrio numero uno, junto al anden norte";
  grid->item(0, kColNombre)->setText(largo);
  grid->item(0, kColPuerta)->setText("Abajo");
  // The cell that fits goes first: after the long one its tooltip could still be up and be taken
  // for this cell's.
  for (const auto& [columna, esperado] :
       {std::pair{int(kColPuerta), QString()}, std::pair{int(kColNombre), largo}}) {
    SCOPED_TRACE(columna);
    const QPoint lugar = grid->visualItemRect(grid->item(0, columna)).center();
    QHelpEvent ayuda(QEvent::ToolTip, lugar, grid->viewport()->mapToGlobal(lugar));
    // Item views receive mouse and tooltip events on their viewport, and visualItemRect gives
    // viewport coordinates, so both the target and the position refer to it.
    QApplication::sendEvent(grid->viewport(), &ayuda);
    EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), esperado);
  }
  // The tooltip is shared by the whole application, so it is hidden before the next test.
  QToolTip::hideText();
}

TEST_F(Ventanas, CerrarForm1CierraElDiagrama) {
  // The fixture has waited for the diagram to show, so this checks that it goes away together with
  // Form1.
  form1.close();
  EXPECT_FALSE(form2.isVisible());
}

}  // namespace
}  // namespace zunel::prueba
