#pragma once
// Windows-1252, the single-byte code page the web application's pages read and write.

#include <string>
#include <string_view>

namespace zunel {

// One byte per character; a character the code page lacks, or a broken UTF-8 sequence, becomes "?".
std::string Utf8ACp1252(std::string_view utf8);

// Every byte is one character; the five bytes the code page leaves undefined map to the
// control characters of the same number, as Windows does, so the round trip is exact.
std::string Cp1252AUtf8(std::string_view bytes);

}  // namespace zunel
