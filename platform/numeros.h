#pragma once
// Reading and writing numbers the way operators type them and files hold them, with "." as the
// decimal point whatever the process locale.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zunel {

// The longest leading decimal number of the text ("." as the point, an optional exponent),
// after leading blanks; a text without one gives 0.
double NumeroInicial(std::string_view texto);

// The whole text (blanks and tabs around it allowed) as a decimal number with "." as the
// point, optionally signed, an exponent allowed; nullopt for anything else ("12,5", " 40xyz",
// "nan", "", a text with a line break). Values bound for a controller are read this way.
std::optional<double> NumeroCompleto(std::string_view texto);

// True when the text starts (after blanks) with a decimal number.
bool EmpiezaConNumero(std::string_view texto);

// Rounds to the nearest integer, halves to the even neighbour.
double RedondearPar(double valor);

// RedondearPar into a 16-bit signed integer; nullopt when the result does not fit.
std::optional<int16_t> RedondearInt16(double valor);

// A number in its shortest form with at most `digitos` significant digits, without a
// leading blank, with `separador` as the decimal separator.
std::string TextoNumero(double valor, int digitos, char separador = '.');

}  // namespace zunel
