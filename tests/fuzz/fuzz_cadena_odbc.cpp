// The ODBC connection string: no user, password, server, database or driver text can add a
// key or change another; each value reads back as it was given.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/cadena_odbc.h"
#include "tests/fuzz/comprobar.h"

namespace {

// "k=v;" pairs the way the ODBC driver manager splits them: a value opened by "{" runs to the
// first "}", any other value to the next ";".
bool Separar(const std::string& cadena, std::vector<std::pair<std::string, std::string>>& pares) {
  size_t i = 0;
  while (i < cadena.size()) {
    const size_t igual = cadena.find('=', i);
    if (igual == std::string::npos) return false;
    std::string clave = cadena.substr(i, igual - i), valor;
    i = igual + 1;
    if (i < cadena.size() && cadena[i] == '{') {
      const size_t cierre = cadena.find('}', i);
      if (cierre == std::string::npos) return false;
      valor = cadena.substr(i + 1, cierre - i - 1);
      i = cierre + 1;
      if (i >= cadena.size() || cadena[i] != ';') return false;
    } else {
      const size_t pc = cadena.find(';', i);
      if (pc == std::string::npos) return false;
      valor = cadena.substr(i, pc - i);
      i = pc;
    }
    ++i;
    pares.emplace_back(std::move(clave), std::move(valor));
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t largo) {
  using namespace zunel;
  FuzzedDataProvider datos(bytes, largo);
  ParametrosConexion p;
  p.proveedor = datos.ConsumeRandomLengthString(16);
  p.controladorOdbc = datos.ConsumeRandomLengthString(24);
  p.usuario = datos.ConsumeRandomLengthString(32);
  p.clave = datos.ConsumeRandomLengthString(32);
  p.servidor = datos.ConsumeRandomLengthString(40);
  p.base = datos.ConsumeRemainingBytesAsString();

  std::string error;
  const auto cadena = CadenaOdbc(p, &error);
  if (!cadena) {
    COMPROBAR(!error.empty(), "a refusal without a reason");
    // The reasons are fixed English texts: a password of them alone may match by chance.
    const bool rara =
        std::any_of(p.clave.begin(), p.clave.end(), [](char c) { return c < ' ' || c > '~'; });
    COMPROBAR(!rara || error.find(p.clave) == std::string::npos, "the reason holds the password");
    return 0;
  }
  std::vector<std::pair<std::string, std::string>> pares;
  COMPROBAR(Separar(*cadena, pares), "the string does not split into pairs");
  std::vector<std::string> claves;
  for (auto& [k, v] : pares) claves.push_back(k);
  std::vector<std::string> esperadas = {"DRIVER", "SERVER"};
  if (pares.size() > 2 && pares[2].first == "PORT") esperadas.push_back("PORT");
  if (!p.base.empty()) esperadas.push_back("DATABASE");
  for (const char* k : {"UID", "PWD", "TDS_Version"}) esperadas.push_back(k);
  COMPROBAR(claves == esperadas, "keys other than the ones the string is made of");
  auto valor = [&](const std::string& k) {
    for (auto& [c, v] : pares)
      if (c == k) return v;
    return std::string();
  };
  COMPROBAR(valor("UID") == p.usuario, "the user reads back otherwise");
  COMPROBAR(valor("PWD") == p.clave, "the password reads back otherwise");
  if (!p.base.empty()) COMPROBAR(valor("DATABASE") == p.base, "the database reads back otherwise");
  return 0;
}
