#include "configurator/form2.h"

#include <QGroupBox>
#include <QResizeEvent>
#include <QScrollBar>
#include <algorithm>

namespace zunel {
namespace {

QScrollBar* Barra(QWidget* padre, Qt::Orientation orientacion, const char* nombre) {
  auto* barra = new QScrollBar(orientacion, padre);
  barra->setObjectName(nombre);
  barra->setRange(0, kMaximoDesplazamiento);
  barra->setSingleStep(10);
  barra->setPageStep(100);
  return barra;
}

// A group box takes "&" as the mark of its mnemonic; "&&" shows one "&".
QString TituloLiteral(const std::string& caption) {
  return QString::fromStdString(caption).replace('&', "&&");
}

QRect Lugar(const Rectangulo& r) {
  return {r.Left, r.Top, r.Width, r.Height};
}

}  // namespace

Form2::Form2(ModeloForm2& modelo) : modelo_(modelo) {
  setObjectName("Form2");
  setWindowTitle(kCaptionForm2);
  QFont fuente("Tahoma");
  fuente.setPointSizeF(8.25);
  setFont(fuente);
  resize(kAnchoForm2, kAltoForm2);
  for (int i = 0; i < kCajas; ++i) {
    Frame1[i] = new QGroupBox(TituloLiteral(modelo_.Frame1[i].Caption), this);
    Frame1[i]->setObjectName(QString("Frame1_%1").arg(i));
    Frame1[i]->hide();
  }
  // Made after the boxes, so they stay above them.
  HScroll1 = Barra(this, Qt::Horizontal, "HScroll1");
  VScroll1 = Barra(this, Qt::Vertical, "VScroll1");
  connect(HScroll1, &QScrollBar::valueChanged, this, &Form2::Desplazado);
  connect(VScroll1, &QScrollBar::valueChanged, this, &Form2::Desplazado);
  Mostrar();
}

void Form2::Desplazado() {
  modelo_.HScroll1 = HScroll1->value();
  modelo_.VScroll1 = VScroll1->value();
  modelo_.RefreshGrid();
  Mostrar();
}

void Form2::resizeEvent(QResizeEvent* evento) {
  QWidget::resizeEvent(evento);
  modelo_.Redimensionar(evento->size().width(), evento->size().height());
  Mostrar();
}

void Form2::Mostrar() {
  // Box 0 belongs to no chamber and is never laid out nor shown.
  for (int i = 1; i < kCajas; ++i) {
    const Marco& m = modelo_.Frame1[i];
    QGroupBox* caja = Frame1[i];
    // A negative size from the grid shows as an empty box.
    caja->setGeometry(m.Left, m.Top, std::max(0, m.Width), std::max(0, m.Height));
    caja->setTitle(TituloLiteral(m.Caption));
    caja->setVisible(m.Visible);
  }
  HScroll1->setGeometry(Lugar(modelo_.HScroll1Lugar));
  VScroll1->setGeometry(Lugar(modelo_.VScroll1Lugar));
  const QSignalBlocker h(HScroll1), v(VScroll1);
  HScroll1->setValue(modelo_.HScroll1);
  VScroll1->setValue(modelo_.VScroll1);
}

}  // namespace zunel
