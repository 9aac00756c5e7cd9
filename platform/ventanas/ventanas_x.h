#pragma once
// The captions of the top-level windows of an X display, through xcb.

#include <optional>
#include <string>
#include <vector>

namespace zunel {

// Captions (UTF-8) of every top-level window of the display `pantalla` ("" for $DISPLAY), mapped
// or not: the children of each root, and below a window manager's frames the windows one level
// down and every client marked with WM_STATE. _NET_WM_NAME wins over WM_NAME. nullopt when no
// display answers.
std::optional<std::vector<std::string>> TitulosVentanasX(const std::string& pantalla);

}  // namespace zunel
