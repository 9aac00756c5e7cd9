#pragma once
// The window control that the web publication writes. The window mirrors it.

#include <array>

namespace zunel {

struct ControlesWeb {
  // Image4(0) "Web no Conectada", Image4(1) "Web Conectada"; one of them is visible after a post.
  static constexpr std::array<const char*, 2> kImage4Tooltip{"Web no Conectada", "Web Conectada"};
  std::array<bool, 2> Image4Visible{false, false};

  void MostrarWeb(bool conectada) { Image4Visible = {!conectada, conectada}; }
};

}  // namespace zunel
