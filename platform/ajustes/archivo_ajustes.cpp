/*
 * Keeps settings as key=value lines in a text file and reads the file afresh on each call, with no
 * cache. Leer scans the lines for a key; Escribir rebuilds the whole text around the changed line
 * and replaces the file. Both go through ClaveValida and LeerTodo, and both report failures
 * through an optional error string that they clear first.
 */
#include "platform/ajustes/archivo_ajustes.h"

#include <QFile>
#include <QSaveFile>
#include <string_view>
#include <system_error>
#include <vector>

namespace zunel {
namespace {

// Falta is kept apart from Fallo because a missing file is no error: Leer finds nothing and
// Escribir creates it, while Fallo stops both.
enum class Contenido { Leido, Falta, Fallo };

void Poner(std::string* error, std::string texto) {
  // Callers may pass a null error when they do not want the text.
  if (error) *error = std::move(texto);
}

QString NombreQt(const std::filesystem::path& ruta) {
  return QFile::decodeName(QByteArray::fromStdString(ruta.string()));
}

Contenido LeerTodo(const std::filesystem::path& ruta, std::string& bytes, std::string* error) {
  std::error_code ec;
  // The error_code overload reports a failure through ec instead of throwing.
  bool existe = std::filesystem::exists(ruta, ec);
  if (ec) {
    Poner(error, "cannot read " + ruta.string() + ": " + ec.message());
    return Contenido::Fallo;
  }
  if (!existe) return Contenido::Falta;
  QFile archivo(NombreQt(ruta));
  if (!archivo.open(QIODevice::ReadOnly)) {
    Poner(error, "cannot read " + ruta.string() + ": " + archivo.errorString().toStdString());
    return Contenido::Fallo;
  }
  QByteArray leido = archivo.readAll();
  // readAll has no failure result of its own. Without this test a partly read file would pass for
  // the whole, and Escribir would write it back cut short.
  if (archivo.error() != QFileDevice::NoError) {
    Poner(error, "cannot read " + ruta.string() + ": " + archivo.errorString().toStdString());
    return Contenido::Fallo;
  }
  bytes = leido.toStdString();
  return Contenido::Leido;
}

struct Linea {
  std::string original;  // without its "\n", with a CR if it had one
  // The views from Texto and Clave point into original and are valid only while this Linea lives
  // unchanged.
  std::string_view Texto() const {
    std::string_view t = original;
    if (t.ends_with('\r')) t.remove_suffix(1);
    return t;
  }
  // The key, or nullopt when the line holds no "=".
  std::optional<std::string_view> Clave() const {
    std::string_view t = Texto();
    size_t igual = t.find('=');
    if (igual == std::string_view::npos) return std::nullopt;
    return t.substr(0, igual);
  }
};

std::vector<Linea> Lineas(const std::string& bytes) {
  std::vector<Linea> lineas;
  size_t inicio = 0;
  // A final "\n" adds no empty line: "a=1\nb=2" and "a=1\nb=2\n" both give two lines. Blank lines
  // in between are kept.
  while (inicio < bytes.size()) {
    size_t fin = bytes.find('\n', inicio);
    if (fin == std::string::npos) fin = bytes.size();
    lineas.push_back({bytes.substr(inicio, fin - inicio)});
    inicio = fin + 1;
  }
  return lineas;
}

bool ClaveValida(const std::string& clave, std::string* error) {
  // The explicit length 4 makes the NUL part of the searched set. An "=" in a key would end it
  // early when read back.
  if (clave.empty() || clave.find_first_of(std::string_view("=\r\n\0", 4)) != std::string::npos) {
    Poner(error, "a settings key may not be empty nor hold \"=\" or a line break");
    return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> ArchivoAjustes::Leer(const std::string& clave,
                                                std::string* error) const {
  // With the error cleared, nullopt and an empty error together mean that the file or the key is
  // absent.
  Poner(error, "");
  if (!ClaveValida(clave, error)) return std::nullopt;
  std::string bytes;
  if (LeerTodo(ruta_, bytes, error) != Contenido::Leido) return std::nullopt;
  for (const Linea& linea : Lineas(bytes)) {
    // The first matching line wins, and section lines play no part. Only the first "=" separates,
    // so "a=b=c" gives "b=c" for key "a".
    if (linea.Clave() == clave) return std::string(linea.Texto().substr(clave.size() + 1));
  }
  return std::nullopt;
}

std::string ArchivoAjustes::Leer(const std::string& clave, const std::string& defecto,
                                 std::string* error) const {
  // The default also covers a failed read; only error tells the two apart.
  return Leer(clave, error).value_or(defecto);
}

bool ArchivoAjustes::Escribir(const std::string& clave, const std::string& valor,
                              std::string* error) {
  Poner(error, "");
  if (!ClaveValida(clave, error)) return false;
  // A line break would split the value, and its second half would be read back as a line of its
  // own.
  if (valor.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
    Poner(error,
          "the value of " + clave + " holds a line break, which a settings file cannot keep");
    return false;
  }
  std::string bytes;
  // An unreadable file is left alone rather than replaced by one that lost its other keys.
  if (LeerTodo(ruta_, bytes, error) == Contenido::Fallo) return false;

  std::vector<Linea> lineas = Lineas(bytes);
  // New lines take the ending of the file's first line; an empty or missing file gets "\n".
  const std::string fin = !lineas.empty() && lineas[0].original.ends_with('\r') ? "\r\n" : "\n";
  bool conSeccion = false;
  for (const Linea& l : lineas) conSeccion = conSeccion || l.Texto() == kSeccion;

  std::string salida;
  // The section line goes on top when no line equals it.
  if (!conSeccion) salida += kSeccion + fin;
  bool escrita = false;
  for (const Linea& l : lineas) {
    if (l.Clave() != clave) {
      // original still holds its CR, so adding "\n" restores the line. A last line that had no
      // "\n" gains one.
      salida += l.original + "\n";
    } else if (!escrita) {
      // The key keeps its first place and later duplicates are dropped: writing 9 to "a" in a=1,
      // b=2, a=3 leaves a=9, b=2.
      salida += clave + "=" + valor + fin;
      escrita = true;
    }
  }
  if (!escrita) salida += clave + "=" + valor + fin;

  // QSaveFile writes to a temporary file and replaces the target only at commit, so a failed or
  // short write leaves the old settings in place.
  QSaveFile archivo(NombreQt(ruta_));
  if (!archivo.open(QIODevice::WriteOnly) ||
      archivo.write(salida.data(), static_cast<qint64>(salida.size())) !=
          static_cast<qint64>(salida.size()) ||
      !archivo.commit()) {
    Poner(error, "cannot write " + ruta_.string() + ": " + archivo.errorString().toStdString());
    return false;
  }
  return true;
}

}  // namespace zunel
