/*
 * Subtracts the scroll values from fixed table positions, so repeated refreshes never accumulate a
 * shift.
 */
#include "configurator/diagrama.h"

namespace zunel {

void ModeloForm2::PonerMarco(int i, const std::string& caption) {
  Marco& m = Frame1[i];
  const Caja& c = CajaCamara[i];
  // X 300 scrolled by 100 gives Left 200; negative results are kept.
  m.Left = c.X - HScroll1;
  m.Top = c.Y - VScroll1;
  m.Width = c.Ancho;
  m.Height = c.Alto;
  m.Caption = caption;
}

void ModeloForm2::RefreshGrid() {
  for (int i = 1; i < kCajas; ++i) {
    const std::string caption = Frame1[i].Caption;
    PonerMarco(i, caption);
  }
}

void ModeloForm2::Redimensionar(int ancho, int alto) {
  if (ancho <= 0 || alto <= 0) return;
  // 833 by 390 gives Top 368, Width 817.
  HScroll1Lugar = {HScroll1Lugar.Left, alto - 22, ancho - 16, kGruesoBarra};
  VScroll1Lugar = {ancho - 17, VScroll1Lugar.Top, kGruesoBarra, alto - 30};
}

}  // namespace zunel
