// The value a write-back row carries into a controller: NumeroCompleto then RedondearInt16.
// What comes out is the text's number rounded to the nearest integer (halves to even) when the
// whole text is a decimal number that fits 16 bits, and nothing otherwise. The reference here
// is glibc's strtod in the C locale over a grammar checked by hand.
#include <locale.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/numeros.h"
#include "tests/fuzz/comprobar.h"

namespace {

bool Digito(char c) {
  return c >= '0' && c <= '9';
}

// [blanks] [+-] (digits [. [digits]] | . digits) [(e|E) [+-] digits] [blanks], blanks are
// spaces and tabs; the number's text without the blanks, or nullopt.
std::optional<std::string> Numero(const std::string& t) {
  size_t i = 0, fin = t.size();
  while (i < fin && (t[i] == ' ' || t[i] == '\t')) ++i;
  while (fin > i && (t[fin - 1] == ' ' || t[fin - 1] == '\t')) --fin;
  const size_t inicio = i;
  if (i < fin && (t[i] == '+' || t[i] == '-')) ++i;
  size_t enteros = 0, decimales = 0;
  while (i < fin && Digito(t[i])) ++i, ++enteros;
  if (i < fin && t[i] == '.') {
    ++i;
    while (i < fin && Digito(t[i])) ++i, ++decimales;
  }
  if (enteros + decimales == 0) return std::nullopt;
  if (i < fin && (t[i] == 'e' || t[i] == 'E')) {
    ++i;
    if (i < fin && (t[i] == '+' || t[i] == '-')) ++i;
    size_t exponente = 0;
    while (i < fin && Digito(t[i])) ++i, ++exponente;
    if (exponente == 0) return std::nullopt;
  }
  if (i != fin) return std::nullopt;
  return t.substr(inicio, fin - inicio);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t largo) {
  static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
  const std::string texto(reinterpret_cast<const char*>(bytes), largo);
  const auto escrito = [&]() -> std::optional<int16_t> {
    auto numero = zunel::NumeroCompleto(texto);
    if (!numero) return std::nullopt;
    return zunel::RedondearInt16(*numero);
  }();

  std::optional<int16_t> esperado;
  if (const auto numero = Numero(texto)) {
    const double v = strtod_l(numero->c_str(), nullptr, c);
    const double r = std::nearbyint(v);  // the default rounding mode: halves to even
    if (r >= -32768 && r <= 32767) esperado = static_cast<int16_t>(r);
  }
  COMPROBAR(escrito == esperado, "wrote %s, the text says %s",
            escrito ? std::to_string(*escrito).c_str() : "nothing",
            esperado ? std::to_string(*esperado).c_str() : "nothing");
  return 0;
}
