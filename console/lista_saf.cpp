#include "console/lista_saf.h"

#include <fstream>
#include <istream>
#include <optional>
#include <string>
#include <string_view>

#include "acquisition/tabla_puntos.h"
#include "platform/numeros.h"

namespace zunel {
namespace {

using Traits = std::char_traits<char>;

bool EsSeparador(int c) {
  return c == ',' || c == '\n' || c == '\r';
}
bool EsFin(int c) {
  return Traits::eq_int_type(c, Traits::eof());
}

// The next field the way comma-separated input takes it: leading blanks skipped, a field opened
// by a double quote runs to the closing one and the rest up to the separator is dropped.
// False when nothing is left to read. Goes through istream, which turns a read error into the end.
bool LeerCampo(std::istream& entrada, std::string& campo) {
  campo.clear();
  auto siguiente = [&entrada] {
    entrada.get();
    return entrada.peek();
  };
  int c = entrada.peek();
  if (EsFin(c)) return false;
  while (c == ' ' || c == '\t') c = siguiente();
  if (c == '"') {
    for (c = siguiente(); !EsFin(c) && c != '"'; c = siguiente())
      campo.push_back(Traits::to_char_type(c));
    while (!EsFin(c) && !EsSeparador(c)) c = siguiente();
  } else {
    for (; !EsFin(c) && !EsSeparador(c); c = siguiente()) campo.push_back(Traits::to_char_type(c));
  }
  if (!EsFin(c)) entrada.get();
  return true;
}

struct Entrada {
  int16_t punto;
  int16_t estado;
};

std::optional<Entrada> LeerEntrada(std::string_view campo) {
  int16_t estado = 0;
  if (!campo.empty() && campo.front() == '*') {
    estado = 1;
    campo.remove_prefix(1);
  }
  if (!EmpiezaConNumero(campo)) return std::nullopt;
  auto punto = RedondearInt16(NumeroInicial(campo) - 1);
  if (!punto || *punto < 0 || *punto >= TablaPuntos::kCapacidad) return std::nullopt;
  return Entrada{*punto, estado};
}

}  // namespace

void CargarListaSaf(const std::filesystem::path& carpeta, ListaSaf& lista) {
  lista = ListaSaf{};
  std::ifstream archivo(carpeta / kArchivoSaf, std::ios::binary);
  if (!archivo) return;
  std::string campo;
  while (lista.SafUltimo + 1 < ListaSaf::kCapacidad && LeerCampo(archivo, campo)) {
    auto entrada = LeerEntrada(campo);
    if (!entrada) continue;
    ++lista.SafUltimo;
    lista.SafPunto[lista.SafUltimo] = entrada->punto;
    lista.SafEstado[lista.SafUltimo] = entrada->estado;
  }
}

}  // namespace zunel
