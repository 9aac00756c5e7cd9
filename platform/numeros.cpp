#include "platform/numeros.h"

#include <cctype>
#include <cfenv>
#include <charconv>
#include <cmath>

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
    const size_t decimales = j - i - 1;
    // "5." is a number as ".5" is; a point alone is none.
    if (decimales > 0 || digitos > 0) i = j;
    digitos += decimales;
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

// Whether a number that does not fit a double is too large (else too small): its decimal
// magnitude, from the position of its first significant digit and its exponent.
bool Desborda(std::string_view numero) {
  size_t i = 0, enteros = 0, cerosDecimales = 0;
  while (i < numero.size() && numero[i] == '0') ++i;
  while (i < numero.size() && EsDigito(numero[i])) ++i, ++enteros;
  if (i < numero.size() && numero[i] == '.') {
    ++i;
    if (enteros == 0)
      while (i < numero.size() && numero[i] == '0') ++i, ++cerosDecimales;
    while (i < numero.size() && EsDigito(numero[i])) ++i;
  }
  long exponente = 0;
  if (i < numero.size() && (numero[i] == 'e' || numero[i] == 'E')) {
    ++i;
    bool negativo = i < numero.size() && numero[i] == '-';
    if (i < numero.size() && (numero[i] == '-' || numero[i] == '+')) ++i;
    // Any exponent beyond a double's reach is as good as infinite either way; the bound
    // also keeps the magnitude's sum below from overflowing.
    constexpr long kTope = 1L << 40;
    if (std::from_chars(numero.data() + i, numero.data() + numero.size(), exponente).ec !=
            std::errc() ||
        exponente > kTope)
      exponente = kTope;
    if (negativo) exponente = -exponente;
  }
  const long magnitud = enteros > 0 ? static_cast<long>(enteros) - 1 + exponente
                                    : exponente - static_cast<long>(cerosDecimales) - 1;
  return magnitud > 0;
}

// The number that LargoNumero found, read with "." as the point whatever the process locale.
double Convertir(std::string_view numero) {
  bool negativo = false;
  if (!numero.empty() && (numero[0] == '-' || numero[0] == '+')) {
    negativo = numero[0] == '-';
    numero.remove_prefix(1);
  }
  double valor = 0.0;
  auto [fin, error] = std::from_chars(numero.data(), numero.data() + numero.size(), valor,
                                      std::chars_format::general);
  (void)fin;
  if (error == std::errc::result_out_of_range) valor = Desborda(numero) ? HUGE_VAL : 0.0;
  return negativo ? -valor : valor;
}

}  // namespace

double NumeroInicial(std::string_view texto) {
  size_t inicio = SaltarBlancos(texto);
  size_t largo = LargoNumero(texto, inicio);
  if (largo == 0) return 0.0;
  return Convertir(texto.substr(inicio, largo));
}

std::optional<double> NumeroCompleto(std::string_view texto) {
  const size_t inicio = SaltarBlancos(texto);
  const size_t largo = LargoNumero(texto, inicio);
  if (largo == 0) return std::nullopt;
  for (size_t i = inicio + largo; i < texto.size(); ++i)
    if (!EsBlanco(texto[i])) return std::nullopt;
  return Convertir(texto.substr(inicio, largo));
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
  // The general format with `digitos` significant digits, as "%G" prints it in the C locale.
  char buffer[64];
  auto [fin, error] = std::to_chars(buffer, buffer + sizeof buffer, valor,
                                    std::chars_format::general, digitos < 1 ? 1 : digitos);
  if (error != std::errc()) return "0";
  std::string texto(buffer, fin);
  if (texto == "-0") texto = "0";
  for (char& c : texto) {
    if (c == '.')
      c = separador;
    else
      c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return texto;
}

}  // namespace zunel
