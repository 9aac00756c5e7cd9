/*
 * Writes stamped entries to a text box model and, while a file is open, to that file as well.
 * Registrar filters first, then makes the text visible, adds the stamp and passes the entry to
 * both. The box text belongs to the caller and must outlive the log; the file handle is owned here
 * and doubles as the sign that file logging is on.
 */
#include "acquisition/registro_eventos.h"

#include <cstdio>

namespace zunel {

std::string TextoVisible(std::string_view texto) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string visible;
  visible.reserve(texto.size());
  for (char c : texto) {
    // Where char is signed, UTF-8 bytes from 0x80 up would be negative and end as escapes;
    // unsigned, they pass unchanged. Byte 0x1b becomes \x1b.
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20) {
      visible += c;
    } else if (c == '\r') {
      visible += "\\r";
    } else if (c == '\n') {
      visible += "\\n";
    } else if (c == '\t') {
      visible += "\\t";
    } else {
      visible += "\\x";
      visible += kHex[u >> 4];
      visible += kHex[u & 15];
    }
  }
  return visible;
}

RegistroEventos::RegistroEventos(InterfazUsuario& ui, Reloj& reloj, std::string& textDebug,
                                 std::filesystem::path archivo)
    : ui_(ui), reloj_(reloj), textDebug_(textDebug), rutaArchivo_(std::move(archivo)) {}

RegistroEventos::~RegistroEventos() {
  CerrarArchivoLog();
}

std::string RegistroEventos::Sello(const FechaHora& f) {
  return TextoFecha(f) + " (" + TextoHora(f) + ") ";
}

void RegistroEventos::Registrar(std::string_view texto, bool urgente) {
  // Applies to the file as well as the box, and to urgent entries too.
  if (!ui_.VentanaVisible()) return;
  if (SoloEmergencia && !urgente) return;

  // An entry is one line: a text from outside can never start a line of its own.
  const std::string visible = TextoVisible(texto);
  std::string linea = Sello(reloj_.HoraLocal());
  linea += visible;
  linea += "\r\n";
  if (archivo_) {
    std::fwrite(linea.data(), 1, linea.size(), archivo_);
    // A crash must not take the last lines with it.
    std::fflush(archivo_);
  }
  // Limits the growth of the box: counting from 0, 31 entries are appended, and the next one
  // replaces the whole text. The file keeps them all.
  if (lineasDebug_ > 30) {
    textDebug_ = visible;
    lineasDebug_ = 0;
  } else {
    ++lineasDebug_;
    textDebug_ += linea;
  }
}

bool RegistroEventos::AbrirArchivoLog() {
  if (archivo_) return true;
  archivo_ = std::fopen(rutaArchivo_.c_str(), "ab");
  return archivo_ != nullptr;
}

void RegistroEventos::CerrarArchivoLog() {
  if (archivo_) std::fclose(archivo_);
  // The null makes a second close harmless, such as the one in the destructor, and lets
  // AbrirArchivoLog open the file again for appending.
  archivo_ = nullptr;
}

}  // namespace zunel
