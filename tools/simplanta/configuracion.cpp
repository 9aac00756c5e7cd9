/*
 * Turns command-line options and the statements of a configuration file into devices and faults in
 * a Planta and line settings in a Configuracion. Both sources end in AplicarDeclaracion, which
 * takes one key with its value; it handles line, log and gateway keys itself and hands the rest to
 * AplicarEsclavo. Statements take effect at once and in order, so a later setting replaces an
 * earlier one, and the first failure stops the reading with the earlier statements still applied.
 * Lineas and AplicarFallasPasarela are used afterwards, to start the Simulador and then set its
 * gateway faults.
 */
#include "tools/simplanta/configuracion.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>

namespace simplanta {
namespace {

// Spellings the `fault` statement accepts. "none" takes away a fault set earlier, because
// FijarFalla erases the entry for Falla::Ninguna.
const std::map<std::string, Falla> kFallas = {{"none", Falla::Ninguna},
                                              {"silent", Falla::Silencio},
                                              {"late", Falla::Tarde},
                                              {"exception", Falla::Excepcion},
                                              {"wrong-address", Falla::OtraDireccion},
                                              {"garbage", Falla::Basura},
                                              {"status3", Falla::Estado3},
                                              {"out-of-range", Falla::FueraDeRango},
                                              {"bad-crc", Falla::CrcMalo},
                                              {"bad-count", Falla::CuentaMala},
                                              {"noise-before", Falla::RuidoAntes},
                                              {"slow", Falla::Lenta}};

std::string Recortar(const std::string& s) {
  const auto a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return "";
  // Some character is not blank at this point, so find_last_not_of cannot return npos.
  return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// Fields may be separated by blanks, ':', '=' or ',' alike: "0:5=215" is "0 5 215".
std::vector<std::string> Campos(const std::string& valor) {
  std::vector<std::string> campos;
  std::string actual;
  // The blank added at the end closes the last field, so no flush is needed after the loop. Runs
  // of separators give no empty fields: "0::5" is two fields.
  for (char c : valor + " ") {
    if (c == ' ' || c == '\t' || c == ':' || c == '=' || c == ',') {
      if (!actual.empty()) campos.push_back(actual);
      actual.clear();
    } else {
      actual += c;
    }
  }
  return campos;
}

// Returns false so that a caller can set the message and fail in one return statement.
bool Mal(std::string& error, std::string texto) {
  error = std::move(texto);
  return false;
}

// The whole text must be a decimal number: "12x", "+5" and the empty text fail, as does a number
// too large for long. On a number outside minimo..maximo, n has already been overwritten, so
// callers use it only after true.
bool Entero(const std::string& texto, long minimo, long maximo, long& n) {
  auto [fin, ec] = std::from_chars(texto.data(), texto.data() + texto.size(), n);
  return ec == std::errc() && fin == texto.data() + texto.size() && n >= minimo && n <= maximo;
}

// Cursor over the fields of one statement. It holds references, so the fields and the error text
// must outlive it. A reading method moves i on only after it accepts a field, so a failed field is
// still campos[i] when the message is built.
struct Lector {
  const std::vector<std::string>& campos;
  std::string& error;
  size_t i = 0;

  bool Quedan() const { return i < campos.size(); }
  bool Numero(const char* que, long minimo, long maximo, long& n) {
    if (!Quedan()) return Mal(error, std::string("missing ") + que);
    if (!Entero(campos[i], minimo, maximo, n))
      return Mal(error, std::string("bad ") + que + " '" + campos[i] + "' (" +
                            std::to_string(minimo) + ".." + std::to_string(maximo) + ")");
    ++i;
    return true;
  }
  // With no field left it succeeds and leaves n alone, so the caller must give n its default
  // first. A field that is present but bad is still an error.
  bool Opcional(const char* que, long minimo, long maximo, long& n) {
    return !Quedan() || Numero(que, minimo, maximo, n);
  }
  // Must close each statement that has optional fields, or surplus ones would be ignored silently.
  bool Fin() {
    if (Quedan()) return Mal(error, "unexpected '" + campos[i] + "'");
    return true;
  }
};

// Signed limits of a 16-bit register. Values are checked against them as long, so the later casts
// to int16_t lose nothing.
constexpr long kMinimo16 = -32768, kMaximo16 = 32767;

const std::map<std::string, FallaPasarela> kFallasPasarela = {
    {"refuse", FallaPasarela::Rechazar},
    {"hang", FallaPasarela::Colgar},
    {"cut-reply", FallaPasarela::Cortar},
    {"bad-length", FallaPasarela::LargoIncorrecto}};

// Keeps the maximum, so the order in which lines are named does not matter. Lineas() derives the
// number of lines from it when `lines` is not given.
void Nombrar(Configuracion& config, long linea) {
  config.lineaMayor = std::max(config.lineaMayor, static_cast<int>(linea));
}

// "[L] N": a setting for one line, or for every line when the line is left out.
template <typename Poner>
bool PorLinea(const std::vector<std::string>& campos, Configuracion& config, std::string& error,
              Poner poner) {
  // The form without a line sets all kLineas entries but names none of them, so "baud 9600" does
  // not raise the number of lines served. It also overwrites what earlier statements set for
  // single lines.
  if (campos.size() == 1) {
    for (auto& l : config.lineas)
      if (!poner(l, campos[0])) return false;
    return true;
  }
  long linea;
  if (campos.size() != 2 || !Entero(campos[0], 0, kLineas - 1, linea))
    return Mal(error, "expected [LINE] VALUE");
  Nombrar(config, linea);
  return poner(config.lineas[linea], campos[1]);
}

// "KIND L ADDR ...": a device or a fault of one slave.
bool AplicarEsclavo(const std::string& clave, const std::vector<std::string>& campos,
                    Planta& planta, Configuracion& config, std::string& error) {
  Lector lee{campos, error};
  // Puts the key before the message that the failed step left: address 300 gives "analog: bad
  // address '300' (1..247)". On success `error` is untouched.
  auto con = [&](bool bien) { return bien || Mal(error, clave + ": " + error); };
  long linea, direccion;
  // Checked before the fields, so that a misspelt key is reported as such and not as a bad line.
  // It also means the last else below can only be "fault".
  if (clave != "analog" && clave != "digital" && clave != "controller" && clave != "register" &&
      clave != "fault" && clave != "single-register")
    return Mal(error, "unknown statement '" + clave + "'");
  if (!con(lee.Numero("line", 0, kLineas - 1, linea) && lee.Numero("address", 1, 247, direccion)))
    return false;
  Nombrar(config, linea);
  const auto d = static_cast<uint8_t>(direccion);
  if (clave == "analog") {
    long v = 0, estado = 0;
    if (!con(lee.Opcional("value", kMinimo16, kMaximo16, v) &&
             lee.Opcional("status", 0, 65535, estado) && lee.Fin()))
      return false;
    planta.AgregarAnalogico(linea, d, static_cast<int16_t>(v), static_cast<uint16_t>(estado));
  } else if (clave == "digital") {
    long v = 0;
    if (!con(lee.Opcional("value", kMinimo16, kMaximo16, v) && lee.Fin())) return false;
    planta.AgregarDigital(linea, d, static_cast<int16_t>(v));
  } else if (clave == "controller") {
    long t = 0, consigna;
    if (!con(lee.Opcional("temperature", kMinimo16, kMaximo16, t))) return false;
    // The set point defaults to the temperature just read, so a controller given only a
    // temperature starts settled and does not drift.
    consigna = t;
    if (!con(lee.Opcional("set point", kMinimo16, kMaximo16, consigna) && lee.Fin())) return false;
    planta.AgregarControlador(linea, d, static_cast<int16_t>(t), static_cast<int16_t>(consigna));
  } else if (clave == "single-register") {
    if (!con(lee.Fin())) return false;
    planta.SoloUnRegistro(linea, d);
  } else if (clave == "register") {
    long r, v;
    if (!con(lee.Numero("register", 0, 65535, r) && lee.Numero("value", kMinimo16, kMaximo16, v) &&
             lee.Fin()))
      return false;
    planta.FijarRegistro(linea, d, static_cast<uint16_t>(r), static_cast<int16_t>(v));
  } else {
    // These messages carry the key already, so they go through Mal directly and not through `con`,
    // which would add it twice.
    if (!lee.Quedan()) return Mal(error, clave + ": missing fault kind");
    auto tipo = kFallas.find(campos[lee.i]);
    if (tipo == kFallas.end())
      return Mal(error, clave + ": unknown fault kind '" + campos[lee.i] + "'");
    ++lee.i;
    // -1 means the fault stays until it is replaced or removed; a count given in the statement
    // must be at least 1.
    long veces = -1;
    if (!con(lee.Opcional("count", 1, 1'000'000'000, veces) && lee.Fin())) return false;
    planta.FijarFalla(linea, d, tipo->second, static_cast<int>(veces));
  }
  return true;
}

}  // namespace

std::vector<OpcionesLinea> Configuracion::Lineas() const {
  const int n = numeroLineas ? numeroLineas : lineaMayor + 1;
  return {lineas.begin(), lineas.begin() + n};
}

// Refusing and hanging are switched on and ignore `veces`; cut replies and wrong lengths are
// requested once per reply to spoil, so a count of 3 makes three calls.
void Configuracion::AplicarFallasPasarela(Simulador& simulador) const {
  for (const auto& f : fallasPasarela) {
    switch (f.falla) {
      case FallaPasarela::Rechazar:
        simulador.Rechazar(f.linea, true);
        break;
      case FallaPasarela::Colgar:
        simulador.Colgar(f.linea, true);
        break;
      case FallaPasarela::Cortar:
        for (int i = 0; i < f.veces; ++i) simulador.CortarRespuesta(f.linea);
        break;
      case FallaPasarela::LargoIncorrecto:
        for (int i = 0; i < f.veces; ++i) simulador.LargoIncorrecto(f.linea);
        break;
    }
  }
}

// The keys handled here return from their own branch, so only an unmatched key reaches
// AplicarEsclavo, which also reports unknown ones. "lines" has five letters too, but its last one
// is not a digit, so it is not taken for a link.
bool AplicarDeclaracion(const std::string& clave, const std::string& valor, Planta& planta,
                        Configuracion& config, std::string& error) {
  // "line0" .. "line7": a link to that line's device.
  const bool esEnlace =
      clave.size() == 5 && clave.starts_with("line") && clave[4] >= '0' && clave[4] < '0' + kLineas;
  if (esEnlace || clave == "log") {
    // Paths are only trimmed and do not go through Campos, which would split them at ':', '=', ','
    // or an inner blank.
    const std::string ruta = Recortar(valor);
    if (ruta.empty()) return Mal(error, clave + ": missing path");
    if (clave == "log") {
      config.registro = ruta;
    } else {
      config.lineas[clave[4] - '0'].enlace = ruta;
      Nombrar(config, clave[4] - '0');
    }
    return true;
  }
  const auto campos = Campos(valor);
  Lector lee{campos, error};
  auto con = [&](bool bien) { return bien || Mal(error, clave + ": " + error); };
  if (clave == "lines") {
    long n;
    if (!con(lee.Numero("line count", 1, kLineas, n) && lee.Fin())) return false;
    config.numeroLineas = static_cast<int>(n);
    return true;
  }
  if (clave == "tcp" || clave == "rtu-tcp") {
    long linea, puerto;
    if (!con(lee.Numero("line", 0, kLineas - 1, linea) && lee.Numero("port", 0, 65535, puerto) &&
             lee.Fin()))
      return false;
    Nombrar(config, linea);
    config.lineas[linea].transporte = clave == "tcp" ? Transporte::ModbusTcp : Transporte::RtuTcp;
    config.lineas[linea].puertoTcp = static_cast<int>(puerto);
    return true;
  }
  if (clave == "gateway-fault") {
    long linea, veces = 1;
    if (!con(lee.Numero("line", 0, kLineas - 1, linea))) return false;
    if (!lee.Quedan()) return Mal(error, clave + ": missing fault kind");
    auto tipo = kFallasPasarela.find(campos[lee.i]);
    if (tipo == kFallasPasarela.end())
      return Mal(error, clave + ": unknown gateway fault '" + campos[lee.i] + "'");
    ++lee.i;
    // Only these two kinds take a count. For "refuse" and "hang" a further field is left unread
    // and Fin rejects it.
    const bool cuenta =
        tipo->second == FallaPasarela::Cortar || tipo->second == FallaPasarela::LargoIncorrecto;
    if (!con((cuenta ? lee.Opcional("count", 1, 1'000'000, veces) : true) && lee.Fin()))
      return false;
    Nombrar(config, linea);
    config.fallasPasarela.push_back(
        {static_cast<int>(linea), tipo->second, static_cast<int>(veces)});
    return true;
  }
  if (clave == "baud") {
    return con(PorLinea(campos, config, error, [&](OpcionesLinea& l, const std::string& t) {
      long n;
      if (!Entero(t, 1, 4'000'000, n)) return Mal(error, "bad baud rate '" + t + "'");
      l.baudios = static_cast<int>(n);
      return true;
    }));
  }
  if (clave == "turnaround") {
    return con(PorLinea(campos, config, error, [&](OpcionesLinea& l, const std::string& t) {
      // "." is the point whatever the locale of the program that reads the plan.
      double ms = -1;
      const auto [fin, ec] = std::from_chars(t.data(), t.data() + t.size(), ms);
      // Written as a negated range so that NaN, which from_chars can parse and which fails every
      // comparison, is rejected as well.
      if (t.empty() || ec != std::errc() || fin != t.data() + t.size() || !(ms >= 0 && ms <= 10000))
        return Mal(error, "bad turnaround '" + t + "' (milliseconds, 0..10000)");
      // Rounded to whole microseconds so that fractions of a millisecond survive: "1.75" becomes
      // 1750.
      l.giro = std::chrono::microseconds(std::llround(ms * 1000));
      return true;
    }));
  }

  return AplicarEsclavo(clave, campos, planta, config, error);
}

bool LeerArchivo(const std::string& ruta, Planta& planta, Configuracion& config,
                 std::string& error) {
  std::ifstream archivo(ruta);
  if (!archivo) return Mal(error, ruta + ": cannot be read");
  std::string linea;
  for (int numero = 1; std::getline(archivo, linea); ++numero) {
    // Everything from the first '#' is dropped, even inside a value. Trimming also takes off the
    // '\r' of files with CRLF line ends.
    linea = Recortar(linea.substr(0, linea.find('#')));
    if (linea.empty()) continue;
    const auto espacio = linea.find_first_of(" \t");
    const std::string clave = linea.substr(0, espacio);
    // Only the first blank is skipped; AplicarDeclaracion copes with further ones through Recortar
    // or Campos.
    const std::string valor = espacio == std::string::npos ? "" : linea.substr(espacio + 1);
    // "config" is caught before it is applied, so a file can never read itself in a loop. The
    // message gets the path and the line number, counted from 1 with blank and comment lines
    // included.
    if (clave == "config" || !AplicarDeclaracion(clave, valor, planta, config, error)) {
      if (clave == "config") error = "a file cannot include another";
      error = ruta + ":" + std::to_string(numero) + ": " + error;
      return false;
    }
  }
  return true;
}

bool LeerArgumentos(const std::vector<std::string>& argumentos, Planta& planta,
                    Configuracion& config, std::string& error) {
  for (size_t i = 0; i < argumentos.size(); ++i) {
    const std::string& a = argumentos[i];
    // Help takes no value, so it is matched before the next argument could be consumed as one.
    // Reading goes on, and a later bad argument still makes the call fail.
    if (a == "--help" || a == "-h") {
      config.ayuda = true;
      continue;
    }
    if (a.rfind("--", 0) != 0) return Mal(error, "unexpected argument '" + a + "'");
    std::string clave = a.substr(2), valor;
    // Splits at the first '=' only, so "--register=0:5:2=215" keeps "0:5:2=215" as its value. The
    // value must be copied out before resize cuts it off.
    if (auto igual = clave.find('='); igual != std::string::npos) {
      valor = clave.substr(igual + 1);
      clave.resize(igual);
    } else if (i + 1 < argumentos.size()) {
      // The next argument is taken as the value whatever it looks like, even when it starts with
      // "--".
      valor = argumentos[++i];
    } else {
      return Mal(error, a + ": missing its value");
    }
    const bool bien = clave == "config" ? LeerArchivo(valor, planta, config, error)
                                        : AplicarDeclaracion(clave, valor, planta, config, error);
    if (!bien) return false;
  }
  return true;
}

}  // namespace simplanta
