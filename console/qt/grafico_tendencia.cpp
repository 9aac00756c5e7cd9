/*
 * Paints a set of curves over a time span, from one stored view. Fijar replaces that view and asks
 * for a repaint; paintEvent then works everything out again from it, so no scale or pixel position
 * is kept between paints. A paint first finds the value range, rounds it to whole grid steps,
 * draws grid and labels, and last the bands and lines. Readings are integers in tenths of a
 * degree, and kSinLectura marks a missing one.
 */
#include "console/qt/grafico_tendencia.h"

#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace zunel {
namespace {

// One label every this many seconds on the time axis, by span.
int PasoEtiquetas(int64_t lapso) {
  // The limits are inclusive: a span of exactly 15 minutes gets a label every 2 minutes, one
  // second more gets one every 10.
  if (lapso <= 15 * 60) return 120;
  if (lapso <= 3600) return 600;
  if (lapso <= 8 * 3600) return 3600;
  return 3 * 3600;
}

// Picks a grid step of 1, 2 or 5 times a power of ten, aiming at about six steps. A range of 23
// gives 3.83, so the step is 5. The range must be above zero, because its logarithm is taken.
double PasoRedondo(double rango) {
  const double bruto = rango / 6;
  const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
  for (double m : {1.0, 2.0, 5.0})
    if (bruto <= m * potencia) return m * potencia;
  // Reached when the raw step lies above 5 times the power: a range of 40 gives 6.67, so the step
  // is 10.
  return 10 * potencia;
}

// Shown to the operator: the decimal separator of the user's regional settings.
QString TextoEje(double grados, double paso) {
  // Steps under one degree need a decimal, or neighbouring labels such as 4.2 and 4.4 would both
  // read 4.
  return QLocale::system().toString(grados, 'f', paso < 1 ? 1 : 0);
}

}  // namespace

GraficoTendencia::GraficoTendencia(QWidget* padre) : QWidget(padre) {
  setObjectName("graficoTendencia");
  setAutoFillBackground(true);
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::white);
  setPalette(p);
}

QColor GraficoTendencia::Color(int k) {
  static const QColor kColores[] = {{31, 119, 180},  {214, 39, 40},   {44, 160, 44},
                                    {255, 127, 14},  {148, 103, 189}, {140, 86, 75},
                                    {227, 119, 194}, {23, 190, 207},  {188, 189, 34},
                                    {127, 127, 127}, {0, 0, 128},     {128, 0, 0}};
  // Colours repeat after the twelfth, so k = 12 gets the same one as k = 0. A negative k would
  // index outside the table.
  return kColores[k % std::size(kColores)];
}

void GraficoTendencia::Fijar(VistaTendencia vista) {
  vista_ = std::move(vista);
  // Only queues a repaint; the drawing happens later, when Qt calls paintEvent.
  update();
}

void GraficoTendencia::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFontMetrics fm = fontMetrics();
  const int izquierda = fm.horizontalAdvance("-000.0") + 14, arriba = fm.height() + 6;
  const QRect plano(izquierda, arriba, width() - izquierda - 16,
                    height() - arriba - fm.height() - 12);
  if (plano.width() < 40 || plano.height() < 40) return;

  // Value range over every value and band shown.
  double bajo = INFINITY, alto = -INFINITY;
  for (const CurvaTendencia& c : vista_.curvas)
    for (const auto* valores : {&c.valor, &c.minimo, &c.maximo})
      for (int16_t v : *valores)
        if (v != kSinLectura) {
          bajo = std::min(bajo, v / 10.0);
          alto = std::max(alto, v / 10.0);
        }
  // With no reading at all the limits keep their starting infinities, bajo above alto, and this is
  // false.
  const bool hayDatos = bajo <= alto;
  if (!hayDatos) bajo = 0, alto = 10;
  // A flat curve would give a zero range, which breaks both PasoRedondo and the division in Y.
  // Readings all at 5.0 get the range 4.5 to 5.5.
  if (alto - bajo < 1) bajo -= 0.5, alto += 0.5;
  const double paso = PasoRedondo(alto - bajo);
  // Rounds both ends outwards to whole steps: -1.3 to 4.2 has a step of 1 and becomes -2 to 5.
  bajo = std::floor(bajo / paso) * paso;
  alto = std::ceil(alto / paso) * paso;

  const double t0 = static_cast<double>(vista_.desde), t1 = static_cast<double>(vista_.hasta);
  auto X = [&](int64_t s) {
    // The minimum of one second avoids dividing by zero when the span is empty.
    return plano.left() + (s - t0) / std::max(1.0, t1 - t0) * plano.width();
  };
  auto Y = [&](double grados) {
    return plano.bottom() - (grados - bajo) / (alto - bajo) * plano.height();
  };

  // Axes and grid.
  p.setPen(QColor(225, 225, 225));
  const QColor texto = palette().color(QPalette::WindowText);
  // The half step of slack keeps the top line even if repeated addition has drifted slightly past
  // alto.
  for (double g = bajo; g <= alto + paso / 2; g += paso) {
    const double y = Y(g);
    p.setPen(QColor(225, 225, 225));
    p.drawLine(QPointF(plano.left(), y), QPointF(plano.right(), y));
    p.setPen(texto);
    const QString etiqueta = TextoEje(g, paso);
    p.drawText(QRectF(0, y - fm.height() / 2.0, plano.left() - 6, fm.height()),
               Qt::AlignRight | Qt::AlignVCenter, etiqueta);
  }
  const int intervalo = PasoEtiquetas(vista_.hasta - vista_.desde);
  // Starts at the first multiple of the interval after desde: with desde 1000 and interval 600, at
  // 1200. A multiple equal to desde is skipped.
  for (int64_t s = (vista_.desde / intervalo + 1) * intervalo; s <= vista_.hasta; s += intervalo) {
    const double x = X(s);
    p.setPen(QColor(225, 225, 225));
    p.drawLine(QPointF(x, plano.top()), QPointF(x, plano.bottom()));
    p.setPen(texto);
    const FechaHora f = HoraLocalDe(s);
    const QString etiqueta = QString::asprintf("%02d:%02d", f.hora, f.minuto);
    const int ancho = fm.horizontalAdvance(etiqueta);
    // Centres the label on its grid line, but keeps it inside the widget at both ends.
    const double desde = std::clamp(x - ancho / 2.0, 0.0, double(width() - ancho));
    p.drawText(QPointF(desde, plano.bottom() + fm.ascent() + 4), etiqueta);
  }
  p.setPen(texto);
  p.drawRect(plano);
  p.drawText(QPointF(4, fm.ascent() + 2), QString::fromUtf8("°C"));

  if (vista_.curvas.empty() || !hayDatos) {
    p.drawText(plano, Qt::AlignCenter,
               vista_.curvas.empty() ? "Elija puntos de la lista" : "Sin lecturas en este lapso");
    return;
  }

  // Two pixels of slack keep strokes that lie on the border from being cut in half.
  p.setClipRect(plano.adjusted(-2, -2, 2, 2));
  const size_t n = vista_.segundos.size();
  for (size_t k = 0; k < vista_.curvas.size(); ++k) {
    const CurvaTendencia& c = vista_.curvas[k];
    const QColor color = Color(static_cast<int>(k));
    // Each run of samples joined by a line: no gap value and no pause between them.
    auto PorTramos = [&](const std::vector<int16_t>& v, auto dibujar) {
      // Runs are half open, from i up to but not including fin. Values 50, 51, gap, 52 without
      // pauses give [0, 2) and [3, 4). A set corte starts a new run at that sample. Each vector
      // passed must hold n entries.
      for (size_t i = 0; i < n;) {
        size_t fin = i + 1;
        if (v[i] != kSinLectura) {
          while (fin < n && !vista_.corte[fin] && v[fin] != kSinLectura) ++fin;
          dibujar(i, fin);
        }
        i = fin;
      }
    };
    auto Punto = [&](const std::vector<int16_t>& v, size_t j) {
      return QPointF(X(vista_.segundos[j]), Y(v[j] / 10.0));
    };
    if (!c.minimo.empty()) {
      QColor relleno = color;
      relleno.setAlpha(55);
      // Runs are found on minimo alone, so maximo must have readings at the same positions.
      PorTramos(c.minimo, [&](size_t i, size_t fin) {
        // One sample encloses no area, so its band is drawn as a vertical stroke.
        if (fin - i == 1) {
          p.setPen(QPen(relleno, 3));
          p.drawLine(Punto(c.maximo, i), Punto(c.minimo, i));
          return;
        }
        QPolygonF banda;
        for (size_t j = i; j < fin; ++j) banda << Punto(c.maximo, j);
        // Goes back along the minimum to close the outline. Testing before decrementing keeps the
        // unsigned index from wrapping when i is 0.
        for (size_t j = fin; j-- > i;) banda << Punto(c.minimo, j);
        p.setPen(Qt::NoPen);
        p.setBrush(relleno);
        p.drawPolygon(banda);
      });
    }
    PorTramos(c.valor, [&](size_t i, size_t fin) {
      // A path with a single point has no segment to stroke, so a lone reading is drawn as a dot.
      if (fin - i == 1) {
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(Punto(c.valor, i), 2.0, 2.0);
        return;
      }
      QPainterPath linea(Punto(c.valor, i));
      for (size_t j = i + 1; j < fin; ++j) linea.lineTo(Punto(c.valor, j));
      p.setPen(QPen(color, 1.6));
      // Without this the path would be filled with the brush left by a band or a dot.
      p.setBrush(Qt::NoBrush);
      p.drawPath(linea);
    });
  }
}

}  // namespace zunel
