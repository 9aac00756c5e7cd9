// The settings file: a file of the input's bytes is read, every key written back and read
// again, then one key of the input set to a value of the input; the other keys never change.
// Each value also goes through the secrets layer, as the programs read it.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/ajustes/archivo_ajustes.h"
#include "platform/ajustes/secretos.h"
#include "tests/fuzz/comprobar.h"
#include "tests/support/carpeta_temporal.h"

namespace {

// One program folder for the whole run, removed at exit.
const std::filesystem::path& Carpeta() {
  static const zunel::prueba::CarpetaTemporal carpeta;
  return carpeta.Ruta();
}

bool ClaveUsable(const std::string& clave) {
  return !clave.empty() && clave.find_first_of(std::string("=\r\n\0", 4)) == std::string::npos;
}

// The keys of a settings text and their values, read the way the format defines them.
std::map<std::string, std::string> Claves(const std::string& bytes) {
  std::map<std::string, std::string> claves;
  size_t inicio = 0;
  while (inicio < bytes.size()) {
    size_t fin = bytes.find('\n', inicio);
    if (fin == std::string::npos) fin = bytes.size();
    std::string linea = bytes.substr(inicio, fin - inicio);
    inicio = fin + 1;
    if (!linea.empty() && linea.back() == '\r') linea.pop_back();
    const size_t igual = linea.find('=');
    if (igual == std::string::npos) continue;
    const std::string clave = linea.substr(0, igual);
    if (ClaveUsable(clave)) claves.emplace(clave, linea.substr(igual + 1));
  }
  return claves;
}

std::string Leer(const std::filesystem::path& ruta) {
  std::ifstream f(ruta, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t largo) {
  using namespace zunel;
  FuzzedDataProvider datos(bytes, largo);
  const std::string clave = datos.ConsumeRandomLengthString(40);
  const std::string valor = datos.ConsumeRandomLengthString(80);
  const std::string contenido = datos.ConsumeRemainingBytesAsString();
  const auto ruta = Carpeta() / "pravik.ini";
  std::ofstream(ruta, std::ios::binary | std::ios::trunc) << contenido;

  ArchivoAjustes archivo(ruta);
  static Secretos secretos(Carpeta(), "zunel.key");
  static const bool conClave = secretos.Proteger("x").has_value();
  COMPROBAR(conClave, "no key file");

  const auto antes = Claves(contenido);
  for (const auto& [k, v] : antes) {
    std::string error;
    const auto leido = archivo.Leer(k, &error);
    COMPROBAR(leido == v && error.empty(), "key of %zu bytes read wrong", k.size());
    const auto revelado = secretos.Revelar(v, &error);
    COMPROBAR(revelado.has_value() != !error.empty(), "a result and an error together");
    // A lone CR or a NUL inside a line is read, but the format cannot write it.
    const bool escribible = v.find_first_of(std::string("\r\0", 2)) == std::string::npos;
    COMPROBAR(archivo.Escribir(k, v, &error) == escribible, "writing back a key read: %s",
              error.c_str());
  }
  COMPROBAR(Claves(Leer(ruta)) == antes, "writing every key back changed the keys");

  std::string error;
  const std::string previo = Leer(ruta);
  if (archivo.Escribir(clave, valor, &error)) {
    COMPROBAR(
        ClaveUsable(clave) && valor.find_first_of(std::string("\r\n\0", 3)) == std::string::npos,
        "a key or value the format cannot carry was written");
    auto despues = Claves(Leer(ruta));
    COMPROBAR(archivo.Leer(clave) == valor, "the key written reads otherwise");
    auto esperado = antes;
    esperado[clave] = valor;
    COMPROBAR(despues == esperado, "setting one key changed others");
  } else {
    COMPROBAR(!error.empty(), "a refusal without a reason");
    COMPROBAR(Leer(ruta) == previo, "a refused write changed the file");
  }
  return 0;
}
