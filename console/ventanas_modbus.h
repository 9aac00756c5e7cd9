#pragma once
// The settings ventana_lectura and ventana_escritura: the master's reply windows.

#include <chrono>
#include <optional>
#include <string_view>

namespace zunel {

constexpr int kVentanaMinima = 20, kVentanaMaxima = 2000;

// A whole number of milliseconds within 20..2000, blanks around it allowed; nothing otherwise.
std::optional<std::chrono::milliseconds> LeerVentana(std::string_view texto);

}  // namespace zunel
