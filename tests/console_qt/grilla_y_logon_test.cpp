// The sensor grid as a mirror of Grilla, and the masked database logon.
#include <QComboBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QTest>
#include <memory>

#include "console/mascara_clave.h"
#include "console/tipos_grilla.h"
#include "tests/console_qt/apoyo_ventana.h"

namespace zunel::prueba {
namespace {

// The model counts its header as row 0 and the widget does not, so widget row n is model row n +
// 1. The other grid tests rely on this shift.
TEST_F(VentanaPrueba, LaGrillaTieneLaFormaDelModelo) {
  auto* tabla = Buscar<QTableWidget>("Grilla");
  ASSERT_NE(tabla, nullptr);
  // Row 0 of the model is the header row.
  EXPECT_EQ(tabla->rowCount() + 1, kFilasGrilla);
  ASSERT_EQ(tabla->columnCount(), kColumnasGrilla);
  for (int c = 0; c < kColumnasGrilla; ++c) {
    SCOPED_TRACE(c);
    EXPECT_EQ(tabla->horizontalHeaderItem(c)->text().toStdString(), kEncabezadosGrilla[c]);
    // The widths are kept in twips, 1440 to the inch; at 96 pixels per inch one pixel is 15 twips.
    // The division is whole, so 1000 twips would give 66 pixels.
    EXPECT_EQ(tabla->columnWidth(c), kAnchosGrillaTwips[c] / 15);
    // Column 0 is the only one the operator cannot edit. The first data row is taken as the sample
    // for the column.
    const bool editable = tabla->item(0, c)->flags() & Qt::ItemIsEditable;
    EXPECT_EQ(editable, c != 0);
  }
}

// Takes rows from the model to the widget, edits cells back into the model, and then empties the
// model to see the widget follow.
TEST_F(VentanaPrueba, LaGrillaMuestraElModeloYDevuelveLasEdiciones) {
  auto* tabla = Buscar<QTableWidget>("Grilla");
  ASSERT_NE(tabla, nullptr);
  // Both rows are inserted at model row 1, so the second insertion pushes the first down: module 5
  // ends in widget row 0 and module 251 in widget row 1.
  ASSERT_TRUE(m.c.grilla.InsertarFila(1, TextoFilaGrilla(251, "Digital", 1)));
  ASSERT_TRUE(m.c.grilla.InsertarFila(1, TextoFilaGrilla(5, "Analogo", -555)));
  prueba::ProcesarEventos(ventana);
  const char* esperado[2][3] = {{"5", "Analogo", "-555"}, {"251", "Digital", "1"}};
  for (int f = 0; f < 2; ++f)
    for (int c = 1; c < kColumnasGrilla; ++c)
      EXPECT_EQ(tabla->item(f, c)->text(), esperado[f][c - 1]) << f << "," << c;
  EXPECT_EQ(tabla->item(2, 1)->text(), "");

  // An edit of the last row reaches the model's last row.
  tabla->item(kFilasGrilla - 2, kColumnaValor)->setText("42");
  EXPECT_EQ(m.c.grilla.Texto(kFilasGrilla - 1, kColumnaValor), "42");
  tabla->item(0, kColumnaDireccion)->setText("6");
  EXPECT_EQ(m.c.grilla.Texto(1, kColumnaDireccion), "6");

  // The last row got its 42 from an edit, not from an insertion; emptying has to clear that cell
  // as well.
  m.c.grilla.Vaciar();
  prueba::ProcesarEventos(ventana);
  EXPECT_EQ(tabla->item(0, kColumnaDireccion)->text(), "");
  EXPECT_EQ(tabla->item(kFilasGrilla - 2, kColumnaValor)->text(), "");
}

// Drives the column's delegate by hand in the order a view uses: create the editor, load the cell,
// let the operator choose, write the cell back.
TEST_F(VentanaPrueba, LaColumnaTipoOfreceSuListaYEscribeLaEleccion) {
  auto* tabla = Buscar<QTableWidget>("Grilla");
  ASSERT_NE(tabla, nullptr);
  // This text is deliberately not one of the types offered, to see that opening the editor does
  // not replace it.
  m.c.grilla.Fijar(1, kColumnaTipo, "Desconocido");
  prueba::ProcesarEventos(ventana);
  QAbstractItemDelegate* delegado = tabla->itemDelegateForColumn(kColumnaTipo);
  ASSERT_NE(delegado, nullptr);
  const QModelIndex celda = tabla->model()->index(0, kColumnaTipo);
  // The viewport is the editor's parent, but the unique_ptr deletes it first; a QWidget removes
  // itself from its parent when destroyed, so it is not deleted twice.
  std::unique_ptr<QWidget> editor(delegado->createEditor(tabla->viewport(), {}, celda));
  auto* lista = qobject_cast<QComboBox*>(editor.get());
  ASSERT_NE(lista, nullptr);
  delegado->setEditorData(lista, celda);
  // A text outside the list is kept until the operator chooses.
  EXPECT_EQ(lista->currentText(), "Desconocido");
  QStringList opciones;
  for (int i = 0; i < lista->count(); ++i) opciones << lista->itemText(i);
  EXPECT_EQ(opciones,
            QStringList({"Desconocido", "Ninguno", "Analogo", "Estado Analogo", "Digital"}));

  lista->setCurrentText("Estado Analogo");
  delegado->setModelData(lista, tabla->model(), celda);
  // The choice must reach the model directly from setModelData, without a refresh in between.
  EXPECT_EQ(m.c.grilla.Texto(1, kColumnaTipo), "Estado Analogo");

  // A cell of the list's own texts is offered the list alone.
  std::unique_ptr<QWidget> otro(delegado->createEditor(tabla->viewport(), {}, celda));
  auto* lista2 = static_cast<QComboBox*>(otro.get());
  delegado->setEditorData(lista2, celda);
  // Four, not five: the unknown text was an entry of the first editor only and must not remain in
  // the list.
  EXPECT_EQ(lista2->count(), 4);
  EXPECT_EQ(lista2->currentText(), "Estado Analogo");
  // Null means that the column has no delegate of its own and uses the table's usual editor.
  EXPECT_EQ(tabla->itemDelegateForColumn(kColumnaDireccion), nullptr);
}

// The stored logon is user;password;server, and the box shows it with a mask in place of the
// password. Each case edits the shown text as an operator would and checks what is stored: an
// intact mask stands for the kept password, anything else in its place is a new password.
TEST_F(VentanaPrueba, ElLogonMuestraLaClaveEnmascaradaYLaConservaBajoLaMascara) {
  struct Caso {
    const char* nombre;
    std::string guardado;
    std::function<void(QLineEdit*)> edicion;
    std::string resultado;
  };
  const Caso casos[] = {
      {"nada", "sa;kpw912;(local)\\SQLExpress", [](QLineEdit*) {}, "sa;kpw912;(local)\\SQLExpress"},
      {"servidor al final", "sa;kpw912;srv",
       [](QLineEdit* caja) {
         caja->end(false);
         QTest::keyClicks(caja, "2");
       },
       "sa;kpw912;srv2"},
      {"clave nueva sobre la mascara", "sa;kpw912;srv",
       [](QLineEdit* caja) {
         // "sa;" takes positions 0 to 2 and the mask is eight asterisks, so this selects exactly
         // the mask. The password has six characters, so the mask does not give away its length.
         caja->setSelection(3, 8);
         QTest::keyClicks(caja, "nueva");
       },
       "sa;nueva;srv"},
      {"mascara tocada y repuesta", "sa;kpw912;srv",
       [](QLineEdit* caja) {
         // Position 11 is just behind the mask (3 + 8). The backspace breaks the mask and the
         // asterisk completes it again, so the kept password has to survive the moment in between.
         caja->setCursorPosition(11);
         QTest::keyClick(caja, Qt::Key_Backspace);
         QTest::keyClicks(caja, "*");
       },
       "sa;kpw912;srv"},
      {"mascara recortada", "sa;kpw912;srv",
       [](QLineEdit* caja) {
         // Seven asterisks are no longer the mask, so they are stored literally as the new
         // password.
         caja->setCursorPosition(11);
         QTest::keyClick(caja, Qt::Key_Backspace);
       },
       "sa;*******;srv"},
      {"usuario cambiado", "sa;kpw912;srv",
       [](QLineEdit* caja) {
         // The longer user name moves the mask one place to the right; it still has to be
         // recognised.
         caja->setCursorPosition(2);
         QTest::keyClicks(caja, "x");
       },
       "sax;kpw912;srv"},
      {"sin clave", "(local)\\SQLExpress",
       [](QLineEdit* caja) {
         // A text without semicolons has no password part, so nothing is masked and the edit is
         // stored as typed.
         caja->end(false);
         QTest::keyClicks(caja, "1");
       },
       "(local)\\SQLExpress1"},
  };
  auto* caja = Buscar<QLineEdit>("Textdbserver");
  ASSERT_NE(caja, nullptr);
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    m.d.Textdbserver = caso.guardado;
    prueba::ProcesarEventos(ventana);
    EXPECT_EQ(caja->text().toStdString(), EnmascararServidor(caso.guardado));
    // The line above compares with the masking function itself, so a fault there could pass
    // unseen; this check does not depend on it.
    EXPECT_EQ(caja->text().contains("kpw912"), false);
    caso.edicion(caja);
    // The refresh after the edit must neither write the mask into the model nor bring the password
    // onto the screen.
    prueba::ProcesarEventos(ventana);
    EXPECT_EQ(m.d.Textdbserver, caso.resultado);
    EXPECT_FALSE(caja->text().contains("kpw912"));
  }
}

// A new password is readable while it is being typed. Saving, pressing Enter or changing the panel
// must each mask it, and the mask must then stand for the new password, not the old one.
TEST_F(VentanaPrueba, UnaClaveEscritaEnClaroSeEnmascaraAlGuardarYAlCambiarDePanel) {
  m.c.Frame6Visible = false;
  m.c.FramedbVisible = true;
  m.d.Textdbserver = "sa;kpw912;srv";
  ventana.Abrir();
  ventana.activateWindow();
  // Keyboard focus is only given within an active window, so the test waits for activation before
  // it sets any.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&ventana));
  auto* caja = Buscar<QLineEdit>("Textdbserver");
  ASSERT_NE(caja, nullptr);
  // Needs the box to show the whole mask behind a user of two characters, since the selection is
  // fixed at position 3 and length 8.
  auto Escribir = [&](const char* clave) {
    caja->setFocus();
    caja->setSelection(3, 8);
    QTest::keyClicks(caja, clave);
    EXPECT_EQ(caja->text().toStdString(), "sa;" + std::string(clave) + ";srv");
  };
  const struct {
    const char* nombre;
    std::function<void()> salir;
  } casos[] = {
      {"guardar",
       [&] {
         QTest::mouseClick(Buscar<QWidget>("Command1"), Qt::LeftButton);
         EXPECT_EQ(acciones.Ultima(), "Command1");
       }},
      {"Enter", [&] { QTest::keyClick(caja, Qt::Key_Return); }},
      {"otro panel y vuelta",
       [&] {
         m.c.FramedbVisible = false;
         m.c.Frame6Visible = true;
         prueba::ProcesarEventos(ventana);
         // The box is already masked while its panel is hidden, so the password is not seen even
         // for a moment when the panel returns.
         EXPECT_EQ(caja->text(), "sa;********;srv");
         m.c.FramedbVisible = true;
         m.c.Frame6Visible = false;
         prueba::ProcesarEventos(ventana);
       }},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    // The first letter of the case name picks the password: "guardar" types "nueva", the others
    // "otra". The expected logon below uses the same test, so the two must change together.
    Escribir(caso.nombre[0] == 'g' ? "nueva" : "otra");
    caso.salir();
    EXPECT_EQ(caja->text(), "sa;********;srv");
    // The mask stands for the password just typed.
    caja->setFocus();
    caja->end(false);
    // Editing the server makes the box write its text back, which shows which password the mask
    // stands for: after "nueva" the model must hold "sa;nueva;srv2".
    QTest::keyClicks(caja, "2");
    EXPECT_EQ(m.d.Textdbserver, caso.nombre[0] == 'g' ? "sa;nueva;srv2" : "sa;otra;srv2");
    // Restores the logon so that the next case starts from the same mask and server text.
    m.d.Textdbserver = "sa;kpw912;srv";
    prueba::ProcesarEventos(ventana);
  }
}

// An empty password is shown as empty, not as a mask, so the operator can see that there is none.
// Editing the server must leave it empty.
TEST_F(VentanaPrueba, UnaClaveVaciaSeMuestraVacia) {
  auto* caja = Buscar<QLineEdit>("Textdbserver");
  ASSERT_NE(caja, nullptr);
  m.d.Textdbserver = "sa;;srv";
  prueba::ProcesarEventos(ventana);
  EXPECT_EQ(caja->text(), "sa;;srv");
  caja->end(false);
  QTest::keyClicks(caja, "2");
  EXPECT_EQ(m.d.Textdbserver, "sa;;srv2");
}

}  // namespace
}  // namespace zunel::prueba
