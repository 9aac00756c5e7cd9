#pragma once
// The plant diagram window: one captioned box a chamber over the plant area, two scroll bars.
// It shows ModeloForm2 and hands scrolling and resizing to it.

#include <QWidget>
#include <array>

#include "configurator/diagrama.h"

class QGroupBox;
class QScrollBar;

namespace zunel {

class Form2 final : public QWidget {
 public:
  explicit Form2(ModeloForm2& modelo);

  void Mostrar();

 protected:
  void resizeEvent(QResizeEvent* evento) override;

 private:
  void Desplazado();

  ModeloForm2& modelo_;
  std::array<QGroupBox*, kCajas> Frame1;
  QScrollBar* HScroll1;
  QScrollBar* VScroll1;
};

}  // namespace zunel
