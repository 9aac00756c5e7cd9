// The diagram model: laying the boxes out under the scroll values, and the resize rule.
#include "configurator/diagrama.h"

#include <gtest/gtest.h>

namespace zunel {
namespace {

// Sets scroll values, boxes or a window size on a bare ModeloForm2, calls its layout method, and
// compares the resulting rectangles. RefreshGrid derives each frame from its stored box, and
// Redimensionar derives the two scroll bars from the window size.
TEST(Diagrama, RefreshGridRestaElDesplazamiento) {
  const struct {
    Caja caja;
    int h, v;
    Rectangulo lugar;
  } casos[] = {
      {{30, 20, 100, 150}, 0, 0, {30, 20, 100, 150}},
      {{30, 20, 100, 150}, 100, 0, {-70, 20, 100, 150}},
      {{750, 2420, 100, 150}, 700, 1800, {50, 620, 100, 150}},
      {{5, 6, 0, 0}, 0, 0, {5, 6, 0, 0}},
  };
  for (const auto& c : casos) {
    ModeloForm2 m;
    m.CajaCamara[7] = c.caja;
    m.Frame1[7].Caption = "Norte";
    m.HScroll1 = c.h;
    m.VScroll1 = c.v;
    m.RefreshGrid();
    const Marco& f = m.Frame1[7];
    EXPECT_EQ((Rectangulo{f.Left, f.Top, f.Width, f.Height}), c.lugar);
    EXPECT_EQ(f.Caption, "Norte") << "captions stay";
    EXPECT_FALSE(f.Visible) << "visibility stays";
  }
}

TEST(Diagrama, LaCajaCeroNuncaSeColoca) {
  ModeloForm2 m;
  // Index 0 gets a valid box, so only the loop's lower bound can keep its frame at width 0.
  m.CajaCamara[0] = {30, 20, 100, 150};
  m.RefreshGrid();
  EXPECT_EQ(m.Frame1[0].Width, 0);
  EXPECT_EQ(m.Frame1[0].Caption, "Frame1");
}

TEST(Diagrama, LasBarrasSiguenAlTamano) {
  const struct {
    int ancho, alto;
    // The bars follow from the size by fixed margins: at 1000x600 the horizontal one has top 600 -
    // 22 = 578 and width 1000 - 16 = 984, the vertical one left 1000 - 17 = 983 and height 600 -
    // 30 = 570.
    Rectangulo h, v;
  } casos[] = {
      {kAnchoForm2, kAltoForm2, {0, 368, 817, 17}, {816, 0, 17, 360}},
      {1000, 600, {0, 578, 984, 17}, {983, 0, 17, 570}},
      // Minimized: the bars stay where the last size put them.
      {0, 390, {0, 578, 984, 17}, {983, 0, 17, 570}},
      {833, 0, {0, 578, 984, 17}, {983, 0, 17, 570}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(testing::Message() << c.ancho << "x" << c.alto);
    ModeloForm2 m;
    // Gives the bars a known earlier place, which the cases with a zero side must keep.
    m.Redimensionar(1000, 600);
    m.Redimensionar(c.ancho, c.alto);
    EXPECT_EQ(m.HScroll1Lugar, c.h);
    EXPECT_EQ(m.VScroll1Lugar, c.v);
  }
}

}  // namespace
}  // namespace zunel
