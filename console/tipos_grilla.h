#pragma once
// The sensor grid's fixed form and the type texts it shows and reads.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zunel {

inline constexpr int kColumnasGrilla = 4;
inline constexpr int kFilasGrilla = 500;
inline constexpr int kFijasGrilla = 1;  // row 0 and column 0 are fixed
inline constexpr std::array<std::string_view, kColumnasGrilla> kEncabezadosGrilla = {
    "", "Direccion", "Tipo", "Valor"};
inline constexpr std::array<int, kColumnasGrilla> kAnchosGrillaTwips = {450, 1575, 1935, 960};
inline constexpr int kColumnaDireccion = 1;
inline constexpr int kColumnaTipo = 2;
inline constexpr int kColumnaValor = 3;
// Choices of the type column, separated by "|".
inline constexpr std::string_view kListaTiposGrilla = "Ninguno|Analogo|Estado Analogo|Digital";

// The text the module view shows for a type code.
std::string TextoTipo(int16_t DirTipo);

// The type code the save reads from a type cell, compared exactly; nullopt when the row holds
// no point ("Ninguno" or ""). A text without a leading 16-bit number gives 0.
std::optional<int16_t> CodigoTipo(std::string_view texto);

// One grid row as the tab-separated text that inserts it; column 0 stays empty.
std::string TextoFilaGrilla(int16_t DirModulo, std::string_view textoTipo, int16_t Valor);

}  // namespace zunel
