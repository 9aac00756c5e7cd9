#include "platform/numeros.h"

#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zunel {
namespace {

bool EsBlanco(char c) {
  return c == ' ' || c == '\t';
}
bool EsDigito(char c) {
  return c >= '0' && c <= '9';
}

// Length of the leading number at `inicio` (sign, digits, "." and digits, exponent), 0 when none.
size_t LargoNumero(std::string_view t, size_t inicio) {
  size_t i = inicio;
  if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
  size_t digitos = 0;
  while (i < t.size() && EsDigito(t[i])) ++i, ++digitos;
  if (i < t.size() && t[i] == '.') {
    size_t j = i + 1;
    while (j < t.size() && EsDigito(t[j])) ++j;
    digitos += j - i - 1;
    if (j > i + 1) i = j;
  }
  if (digitos == 0) return 0;
  // An exponent counts only when digits follow it: "1e9" is a billion, "12e" is 12.
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    size_t j = i + 1;
    if (j < t.size() && (t[j] == '-' || t[j] == '+')) ++j;
    size_t k = j;
    while (k < t.size() && EsDigito(t[k])) ++k;
    if (k > j) i = k;
  }
  return i - inicio;
}

size_t SaltarBlancos(std::string_view t) {
  size_t i = 0;
  while (i < t.size() && EsBlanco(t[i])) ++i;
  return i;
}

}  // namespace

double NumeroInicial(std::string_view texto) {
  size_t inicio = SaltarBlancos(texto);
  size_t largo = LargoNumero(texto, inicio);
  if (largo == 0) return 0.0;
  std::string numero(texto.substr(inicio, largo));
  return std::strtod(numero.c_str(), nullptr);
}

bool EmpiezaConNumero(std::string_view texto) {
  return LargoNumero(texto, SaltarBlancos(texto)) > 0;
}

double RedondearPar(double valor) {
  // nearbyint follows the current rounding mode; make sure it is the default one.
  const int modo = std::fegetround();
  if (modo != FE_TONEAREST) std::fesetround(FE_TONEAREST);
  double r = std::nearbyint(valor);
  if (modo != FE_TONEAREST) std::fesetround(modo);
  return r;
}

std::optional<int16_t> RedondearInt16(double valor) {
  if (!std::isfinite(valor)) return std::nullopt;
  double r = RedondearPar(valor);
  if (r < -32768.0 || r > 32767.0) return std::nullopt;
  return static_cast<int16_t>(r);
}

std::string TextoNumero(double valor, int digitos, char separador) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*G", digitos, valor);
  std::string texto(buffer);
  if (texto == "-0") texto = "0";
  if (separador != '.') {
    for (char& c : texto)
      if (c == '.') c = separador;
  }
  return texto;
}

}  // namespace zunel
