#pragma once
// Small text helpers shared by the settings, connection and grid readers, and by whatever
// shows frames.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zunel {

// Without leading and trailing blanks and tabs.
std::string_view Recortar(std::string_view texto);
// The parts between separators; "a;;b" gives three parts, "" gives one empty part.
std::vector<std::string> Partir(std::string_view texto, char separador);
// "05 03 02 00 D7"
std::string TextoHex(std::span<const uint8_t> bytes);
// A text from outside (a queued value, a setting) as the event log shows it: its first
// `maximo` bytes, never cutting a UTF-8 character, and "…" when there was more.
std::string Acotado(std::string_view texto, size_t maximo = 200);

}  // namespace zunel
