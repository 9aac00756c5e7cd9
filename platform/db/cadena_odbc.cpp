/*
 * Builds the ODBC connection string for a logon. The free-form server text is split into machine,
 * instance and port, and each key is then appended through one function that refuses a value it
 * cannot carry and braces one that needs it. The first refusal stops the chain: its reason goes to
 * the caller's error text and the half-built string is dropped. No state is kept between calls.
 */
#include "platform/db/cadena_odbc.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/textos.h"

namespace zunel {
namespace {

// FreeTDS does not know the names Windows gives the local machine.
constexpr std::string_view kMaquinaLocal = "127.0.0.1";

char Minuscula(char c) {
  // tolower takes an unsigned char value or EOF, and a char holding a non-ASCII byte may be
  // negative, hence the cast.
  return static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

bool IgualSinMayusculas(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return Minuscula(x) == Minuscula(y);
         });
}

bool EmpiezaSinMayusculas(std::string_view texto, std::string_view prefijo) {
  return texto.size() >= prefijo.size() &&
         IgualSinMayusculas(texto.substr(0, prefijo.size()), prefijo);
}

bool ContieneSinMayusculas(std::string_view texto, std::string_view buscado) {
  for (size_t i = 0; i + buscado.size() <= texto.size(); ++i) {
    if (IgualSinMayusculas(texto.substr(i, buscado.size()), buscado)) return true;
  }
  return false;
}

// Returns false so a check can store its reason and leave in one statement; a null `error` just
// drops the reason.
bool Fallar(std::string* error, std::string texto) {
  if (error) *error = std::move(texto);
  return false;
}

// Appends "clave=valor;", the value in braces when it must be or when `llaves` asks for it.
bool Agregar(std::string& cadena, std::string_view clave, std::string_view valor, bool llaves,
             std::string_view que, std::string* error) {
  // The messages name the value through `que` and leave its text out, so a refused password does
  // not reach the error.
  if (valor.find('}') != std::string_view::npos) {
    return Fallar(error,
                  std::string(que) + " holds \"}\", which an ODBC connection string cannot carry");
  }
  if (valor.find('\0') != std::string_view::npos) {
    return Fallar(error, std::string(que) + " holds a NUL character");
  }
  if (ContieneSinMayusculas(valor, ".dsn")) {
    return Fallar(
        error,
        std::string(que) + " holds \".dsn\", which Qt's ODBC driver takes for a file data source");
  }
  // Outer blanks force braces too, so they stay part of the value: " a" is written as { a}, and
  // "a;b" as {a;b}.
  llaves =
      llaves || valor.find_first_of(";{") != std::string_view::npos || valor != Recortar(valor);
  cadena.append(clave).append("=");
  if (llaves) {
    cadena.append("{").append(valor).append("}");
  } else {
    cadena.append(valor);
  }
  cadena.append(";");
  return true;
}

// Views into the text given to LeerServidor, which must outlive them; nothing is copied.
struct Servidor {
  std::string_view maquina;
  std::string_view instancia;
  std::string_view puerto;
};

// "tcp:HOST\INST,1433" loses its prefix, then gives port 1433 after the last comma, instance INST
// after the first backslash and machine HOST; the port finally clears the instance.
std::optional<Servidor> LeerServidor(std::string_view texto, std::string* error) {
  texto = Recortar(texto);
  if (EmpiezaSinMayusculas(texto, "tcp:")) texto.remove_prefix(4);
  Servidor s;
  if (const size_t coma = texto.rfind(','); coma != std::string_view::npos) {
    s.puerto = Recortar(texto.substr(coma + 1));
    texto = texto.substr(0, coma);
    unsigned numero = 0;
    // from_chars must use up the whole port: "14x" stops early and is refused, and a number too
    // big for unsigned comes back in ec.
    const auto [fin, ec] =
        std::from_chars(s.puerto.data(), s.puerto.data() + s.puerto.size(), numero);
    if (s.puerto.empty() || ec != std::errc() || fin != s.puerto.data() + s.puerto.size() ||
        numero == 0 || numero > 65535) {
      Fallar(error, "the server text has no valid port after \",\"");
      return std::nullopt;
    }
  }
  if (const size_t barra = texto.find('\\'); barra != std::string_view::npos) {
    s.instancia = Recortar(texto.substr(barra + 1));
    texto = texto.substr(0, barra);
  }
  s.maquina = Recortar(texto);
  if (s.maquina.empty()) {
    Fallar(error, "no database server named");
    return std::nullopt;
  }
  if (s.maquina == "." || IgualSinMayusculas(s.maquina, "(local)")) s.maquina = kMaquinaLocal;
  // A port reaches the server directly, so an instance beside it needs no lookup.
  if (!s.puerto.empty()) s.instancia = {};
  return s;
}

}  // namespace

MotorBase MotorDeProveedor(std::string_view proveedor) {
  return IgualSinMayusculas(Recortar(proveedor), "SQLite") ? MotorBase::SQLite
                                                           : MotorBase::SqlServer;
}

std::string_view VersionTds(std::string_view proveedor) {
  proveedor = Recortar(proveedor);
  // A prefix test, so a longer name such as "MSOLEDBSQL.1" also gets 7.4, while "SQLNCLI10" falls
  // through to 7.3.
  if (EmpiezaSinMayusculas(proveedor, "SQLNCLI11") ||
      EmpiezaSinMayusculas(proveedor, "MSOLEDBSQL")) {
    return "7.4";
  }
  return "7.3";
}

std::optional<std::string> CadenaOdbc(const ParametrosConexion& p, std::string* error) {
  const auto servidor = LeerServidor(p.servidor, error);
  if (!servidor) return std::nullopt;

  std::string maquina(servidor->maquina);
  if (!servidor->instancia.empty()) maquina.append("\\").append(servidor->instancia);
  const std::string_view controlador =
      Recortar(p.controladorOdbc).empty() ? "FreeTDS" : Recortar(p.controladorOdbc);

  std::string cadena;
  bool bien = Agregar(cadena, "DRIVER", controlador, true, "the ODBC driver name", error) &&
              Agregar(cadena, "SERVER", maquina, false, "the server text", error);
  if (bien && !servidor->puerto.empty()) {
    bien = Agregar(cadena, "PORT", servidor->puerto, false, "the port", error);
  }
  if (bien && !p.base.empty()) {
    bien = Agregar(cadena, "DATABASE", p.base, false, "the database name", error);
  }
  // FreeTDS misreads a braced value at the very end of the string, so PWD is never last.
  bien = bien && Agregar(cadena, "UID", p.usuario, false, "the user name", error) &&
         Agregar(cadena, "PWD", p.clave, true, "the password", error) &&
         Agregar(cadena, "TDS_Version", VersionTds(p.proveedor), false, "the TDS version", error);
  if (!bien) return std::nullopt;
  return cadena;
}

}  // namespace zunel
