#pragma once
// The trend chart, drawn with Qt's painter: a line per point, its minute minimum and maximum as
// a band, gaps left open, a time axis in local time and a value axis in degrees.

#include <QColor>
#include <QWidget>

#include "console/tendencia.h"

namespace zunel {

class GraficoTendencia final : public QWidget {
 public:
  explicit GraficoTendencia(QWidget* padre = nullptr);

  void Fijar(VistaTendencia vista);
  const VistaTendencia& Vista() const { return vista_; }
  // The colour of the k-th chosen point, shared with the legend.
  static QColor Color(int k);

  QSize minimumSizeHint() const override { return {480, 260}; }

 protected:
  void paintEvent(QPaintEvent* evento) override;

 private:
  VistaTendencia vista_;
};

}  // namespace zunel
