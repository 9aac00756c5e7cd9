#pragma once
// The settings of the master's timing: the reply windows ventana_lectura and ventana_escritura
// (serial lines) and ventana_red (gateways), ventana_tardia, and the back-off
// espera_modulo_caido; and the keys of each line's port.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace zunel {

constexpr int kVentanaMinima = 20, kVentanaMaxima = 2000;
constexpr int kTardiaMinima = 100, kTardiaMaxima = 5000;
constexpr int kEsperaMaxima = 1000;
constexpr int kVentanaRedMinima = 20, kVentanaRedMaxima = 10000;

// The pravik.ini keys of a line's port and settings (0-based): com, com2 ... com8, and comcfg,
// com2cfg ... com8cfg.
std::string ClaveCom(int linea);
std::string ClaveComCfg(int linea);

// A whole number within minimo..maximo, blanks around it allowed; nothing otherwise.
std::optional<int> LeerEntero(std::string_view texto, int minimo, int maximo);
// A whole number of milliseconds within 20..2000.
std::optional<std::chrono::milliseconds> LeerVentana(std::string_view texto);

}  // namespace zunel
