/*
 * Reads a gateway setting from the left: scheme, then bracketed or plain host, then port. The
 * first fault sets `error` and returns nullopt; on success `error` is left as it was.
 * NombraGateway looks at the scheme alone, so a malformed address still counts as a gateway there.
 * Texto writes an address back in the same form.
 */
#include "platform/direccion_red.h"

#include <cctype>

#include "platform/textos.h"

namespace zunel {
namespace {

constexpr std::string_view kTcp = "tcp://";
constexpr std::string_view kRtuTcp = "rtu+tcp://";

// Only `texto` is lowered, so `prefijo` must be given in lower case, as both scheme constants are.
bool EmpiezaSinMayusculas(std::string_view texto, std::string_view prefijo) {
  if (texto.size() < prefijo.size()) return false;
  for (size_t i = 0; i < prefijo.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(texto[i])) != prefijo[i]) return false;
  return true;
}

bool CaracterDeNombre(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.' || c == '_';
}

bool CaracterIpv6(char c) {
  return std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.';
}

}  // namespace

std::string DireccionRed::Texto() const {
  std::string t(tipo == TipoLinea::RtuTcp ? kRtuTcp : kTcp);
  t += host.find(':') != std::string::npos ? "[" + host + "]" : host;
  return t + ":" + std::to_string(puerto);
}

bool NombraGateway(std::string_view texto) {
  texto = Recortar(texto);
  return EmpiezaSinMayusculas(texto, kTcp) || EmpiezaSinMayusculas(texto, kRtuTcp);
}

std::optional<DireccionRed> LeerDireccionRed(std::string_view texto, std::string& error) {
  texto = Recortar(texto);
  DireccionRed d;
  if (EmpiezaSinMayusculas(texto, kTcp)) {
    texto.remove_prefix(kTcp.size());
  } else if (EmpiezaSinMayusculas(texto, kRtuTcp)) {
    d.tipo = TipoLinea::RtuTcp;
    texto.remove_prefix(kRtuTcp.size());
  } else {
    error = "no empieza con tcp:// ni rtu+tcp://";
    return std::nullopt;
  }
  // One closing slash is accepted; with two, the one left over fails the checks below.
  if (!texto.empty() && texto.back() == '/') texto.remove_suffix(1);
  std::string_view puerto;
  if (!texto.empty() && texto.front() == '[') {
    const size_t cierre = texto.find(']');
    if (cierre == std::string_view::npos) {
      error = "falta el ] de la direccion IPv6";
      return std::nullopt;
    }
    d.host = std::string(texto.substr(1, cierre - 1));
    for (char c : d.host)
      if (!CaracterIpv6(c)) d.host.clear();
    texto.remove_prefix(cierre + 1);
    if (!texto.empty()) {
      if (texto.front() != ':') {
        error = "texto de mas tras la direccion IPv6";
        return std::nullopt;
      }
      puerto = texto.substr(1);
    }
  } else {
    const size_t dosPuntos = texto.find(':');
    d.host = std::string(texto.substr(0, dosPuntos));
    for (char c : d.host)
      if (!CaracterDeNombre(c)) {
        error = "nombre de equipo no valido";
        return std::nullopt;
      }
    if (dosPuntos != std::string_view::npos) puerto = texto.substr(dosPuntos + 1);
  }
  if (d.host.empty()) {
    error = "falta el equipo";
    return std::nullopt;
  }
  if (texto.find(':') != std::string_view::npos || !puerto.empty()) {
    if (puerto.empty() || puerto.size() > 5) {
      error = "puerto no valido";
      return std::nullopt;
    }
    uint32_t n = 0;
    for (char c : puerto) {
      if (!std::isdigit(static_cast<unsigned char>(c))) {
        error = "puerto no valido";
        return std::nullopt;
      }
      n = n * 10 + static_cast<uint32_t>(c - '0');
    }
    // Five digits at most keep n under 100000; the range is checked before the cast, which would
    // turn 65536 into 0.
    if (n < 1 || n > 65535) {
      error = "puerto no valido";
      return std::nullopt;
    }
    d.puerto = static_cast<uint16_t>(n);
  }
  return d;
}

}  // namespace zunel
