#pragma once
// The texts that mirafen sends to the gateway and keeps in save.txt travel in Windows-1252; a
// character the code page lacks would go out as "?". These find such a character first, so that
// nothing is sent or written with it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "configurator/modelo_form1.h"

namespace zunel {

// The first character of the UTF-8 text that Windows-1252 cannot carry, for a message:
// "\"✓\" (U+2713)", or "\"\uFFFD\" (UTF-8 roto)" for broken UTF-8; nullopt when every
// character fits.
std::optional<std::string> CaracterFueraDeCp1252(std::string_view utf8);

// A cell for a message: "Fila 2, columna 8 (Temp Inicial): \"32768\"".
std::string DondeCelda(int fila, int columna, const std::string& texto);

// The reason to refuse a text, named by `donde`, or nullopt when it fits:
// donde + " tiene el caracter \"✓\" (U+2713), que Windows-1252 no puede llevar".
std::optional<std::string> RechazoCp1252(const std::string& donde, std::string_view texto);

// The first of the given columns of rows 1 to `ultimaFila` with such a character.
std::optional<std::string> RevisarCeldasCp1252(const std::vector<ModeloForm1::Fila>& grilla,
                                               int ultimaFila, const std::vector<int>& columnas);

}  // namespace zunel
