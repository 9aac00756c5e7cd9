/*
 * Trims, splits, shortens and hex-formats text without keeping any state.
 */
#include "platform/textos.h"

namespace zunel {

// The result is a view into the caller's text and is valid only as long as that text.
std::string_view Recortar(std::string_view texto) {
  const auto blanco = [](char c) { return c == ' ' || c == '\t'; };
  while (!texto.empty() && blanco(texto.front())) texto.remove_prefix(1);
  while (!texto.empty() && blanco(texto.back())) texto.remove_suffix(1);
  return texto;
}

std::vector<std::string> Partir(std::string_view texto, char separador) {
  std::vector<std::string> partes;
  size_t inicio = 0;
  while (true) {
    size_t p = texto.find(separador, inicio);
    // With no separator left, p is npos and substr takes the rest: "a;" gives "a", then "".
    partes.emplace_back(texto.substr(inicio, p == std::string_view::npos ? p : p - inicio));
    if (p == std::string_view::npos) return partes;
    inicio = p + 1;
  }
}

std::string TextoHex(std::span<const uint8_t> bytes) {
  static constexpr char kDigitos[] = "0123456789ABCDEF";
  std::string texto;
  texto.reserve(bytes.size() * 3);
  for (uint8_t b : bytes) {
    if (!texto.empty()) texto += ' ';
    texto += kDigitos[b >> 4];
    texto += kDigitos[b & 0xF];
  }
  return texto;
}

std::string Acotado(std::string_view texto, size_t maximo) {
  if (texto.size() <= maximo) return std::string(texto);
  // For the four bytes of "a€" and a maximum of 2, byte 2 is a continuation, so the cut moves back
  // to 1 and gives "a…". The ellipsis comes on top of the maximum.
  size_t corte = maximo;
  // Back to the start of a character: continuation bytes are 10xxxxxx.
  while (corte > 0 && (static_cast<unsigned char>(texto[corte]) & 0xC0) == 0x80) --corte;
  return std::string(texto.substr(0, corte)) + "\u2026";
}

}  // namespace zunel
