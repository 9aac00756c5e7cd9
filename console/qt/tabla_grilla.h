#pragma once
// The sensor grid Grilla as a table: the model's row 0 is the header, its column 0 a fixed
// column; the type column offers its choice list. Edits go straight into the model.

#include <QTableWidget>

#include "console/grilla.h"

namespace zunel {

class TablaGrilla final : public QTableWidget {
 public:
  explicit TablaGrilla(Grilla& grilla, QWidget* padre = nullptr);

  // Redraws the cells when the model changed since the last time.
  void Refrescar();

 private:
  Grilla& grilla_;
  unsigned version_ = 0;
  bool primera_ = true;
  bool mostrando_ = false;
};

}  // namespace zunel
