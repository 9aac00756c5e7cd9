/*
 * Builds the red notice window with a frame and two labels at fixed places, and shows or hides it
 * as the model says. Mostrar acts only on a change, so it can be called at each check. Closing the
 * window reaches alCerrar through closeEvent, while hiding it from Mostrar does not.
 */
#include "watchdog/form_sostel.h"

#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QScreen>

namespace zunel {
namespace {

// The window was laid out in twips, 15 to a pixel at 96 dpi.
constexpr int Px(int twips) {
  // The measures used below are multiples of 15, so the integer division loses nothing: 9315 by
  // 2985 twips make 621 by 199 pixels.
  return twips / 15;
}

// The label belongs to padre, which deletes it; the same holds for Shape1.
QLabel* Etiqueta(QWidget* padre, const char* nombre, const char* texto, QRect lugar) {
  auto* etiqueta = new QLabel(QString::fromUtf8(texto), padre);
  etiqueta->setObjectName(nombre);
  etiqueta->setGeometry(lugar);
  etiqueta->setWordWrap(true);
  etiqueta->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  QFont letra;
  // Tahoma where installed, else the nearest sans-serif faces.
  letra.setFamilies({"Tahoma", "Verdana", "DejaVu Sans"});
  letra.setStyleHint(QFont::SansSerif);
  letra.setPointSizeF(15.75);
  letra.setBold(true);
  etiqueta->setFont(letra);
  QPalette colores = etiqueta->palette();
  colores.setColor(QPalette::WindowText, Qt::white);
  etiqueta->setPalette(colores);
  return etiqueta;
}

}  // namespace

FormSostel::FormSostel() {
  setObjectName("FormSostel");
  setWindowTitle("Zunel Desconectado.");
  // Closing the notice must not end the watchdog.
  setAttribute(Qt::WA_QuitOnClose, false);
  QPalette colores = palette();
  colores.setColor(QPalette::Window, QColor(255, 0, 0));
  setPalette(colores);
  setAutoFillBackground(true);
  resize(Px(9315), Px(2985));

  Shape1 = new QFrame(this);
  Shape1->setObjectName("Shape1");
  Shape1->setGeometry(Px(240), Px(240), Px(8775), Px(2655));
  Shape1->setFrameShape(QFrame::Box);
  Shape1->setLineWidth(1);
  QPalette borde = Shape1->palette();
  // A plain QFrame box draws its line in the WindowText colour.
  borde.setColor(QPalette::WindowText, Qt::black);
  Shape1->setPalette(borde);

  // Created after Shape1, the labels lie above it, and their places count from the window's
  // corner, not the frame's.
  lblElZunel = Etiqueta(this, "lblElZunel", "El zunel se encuentra desconectado.",
                        QRect(Px(240), Px(840), Px(8775), Px(615)));
  lblElZunel2 = Etiqueta(this, "lblElZunel2", "Reinicie el PC e intente nuevamente",
                         QRect(Px(240), Px(1560), Px(8775), Px(1095)));
}

void FormSostel::Mostrar(const ModeloFormSostel& modelo) {
  // A repeated "visible" leaves the window where the operator may have moved it.
  if (modelo.visible == isVisible()) return;
  if (modelo.visible) {
    if (const QScreen* pantalla = screen()) {
      // move places the top left corner, hence half the size is taken off the screen's centre.
      move(pantalla->geometry().center() - QPoint(width() / 2, height() / 2));
    }
    show();
  } else {
    hide();
  }
}

void FormSostel::closeEvent(QCloseEvent* evento) {
  if (alCerrar) alCerrar();
  evento->accept();
}

}  // namespace zunel
