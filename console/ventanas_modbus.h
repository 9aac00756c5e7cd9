#pragma once
// The settings of the master's timing: the reply windows ventana_lectura and ventana_escritura,
// ventana_tardia, and the back-off espera_modulo_caido.

#include <chrono>
#include <optional>
#include <string_view>

namespace zunel {

constexpr int kVentanaMinima = 20, kVentanaMaxima = 2000;
constexpr int kTardiaMinima = 100, kTardiaMaxima = 5000;
constexpr int kEsperaMaxima = 1000;

// A whole number within minimo..maximo, blanks around it allowed; nothing otherwise.
std::optional<int> LeerEntero(std::string_view texto, int minimo, int maximo);
// A whole number of milliseconds within 20..2000.
std::optional<std::chrono::milliseconds> LeerVentana(std::string_view texto);

}  // namespace zunel
