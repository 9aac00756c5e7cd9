/*
 * Converts text between UTF-8 and Windows-1252 through one table, kAltos, which is searched by
 * code point in one direction and indexed by byte in the other. Input that cannot be converted
 * never stops the work: it turns into "?" and decoding goes on behind it.
 */
#include "web/cp1252.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace zunel {
namespace {

// Code points of the bytes 0x80 to 0x9F; the others equal their byte.
constexpr std::array<char32_t, 32> kAltos = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char ByteDe(char32_t cp) {
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<char>(cp);
  for (size_t i = 0; i < kAltos.size(); ++i) {
    if (kAltos[i] == cp) return static_cast<char>(0x80 + i);
  }
  return '?';
}

void AgregarUtf8(std::string& s, char32_t cp) {
  if (cp < 0x80) {
    s += static_cast<char>(cp);
  } else if (cp < 0x800) {
    s += static_cast<char>(0xC0 | (cp >> 6));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    s += static_cast<char>(0xE0 | (cp >> 12));
    s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string Utf8ACp1252(std::string_view u) {
  std::string s;
  s.reserve(u.size());
  size_t i = 0;
  while (i < u.size()) {
    auto b = static_cast<uint8_t>(u[i]);
    // The lead byte gives the sequence length, 0 marking a byte that cannot start one. E2 82 AC
    // has length 3 and builds 0x2, 0x82, then 0x20AC, which ByteDe finds at index 0 and returns as
    // byte 0x80.
    size_t largo = b < 0x80             ? 1
                   : (b & 0xE0) == 0xC0 ? 2
                   : (b & 0xF0) == 0xE0 ? 3
                   : (b & 0xF8) == 0xF0 ? 4
                                        : 0;
    char32_t cp = largo == 1 ? b : largo == 2 ? (b & 0x1F) : largo == 3 ? (b & 0x0F) : (b & 0x07);
    size_t k = 1;
    for (; largo > 1 && k < largo && i + k < u.size(); ++k) {
      auto c = static_cast<uint8_t>(u[i + k]);
      if ((c & 0xC0) != 0x80) break;
      cp = (cp << 6) | (c & 0x3F);
    }
    // Smallest code point for each length; it refuses overlong forms such as C0 80, which would
    // decode to 0.
    constexpr char32_t kMinimo[] = {0, 0, 0x80, 0x800, 0x10000};
    bool valido = largo != 0 && k == largo && cp >= kMinimo[largo] && cp <= 0x10FFFF &&
                  !(cp >= 0xD800 && cp <= 0xDFFF);
    s += valido ? ByteDe(cp) : '?';
    // A broken sequence skips only the bytes accepted so far, at least one, so E2 82 followed by
    // "A" gives "?A" and the loop always advances.
    i += valido ? largo : std::max<size_t>(k, 1);
  }
  return s;
}

std::string Cp1252AUtf8(std::string_view bytes) {
  std::string s;
  s.reserve(bytes.size() + bytes.size() / 8);
  for (char c : bytes) {
    auto b = static_cast<uint8_t>(c);
    AgregarUtf8(s, b >= 0x80 && b < 0xA0 ? kAltos[b - 0x80] : b);
  }
  return s;
}

}  // namespace zunel
