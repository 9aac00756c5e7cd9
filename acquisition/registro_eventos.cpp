#include "acquisition/registro_eventos.h"

#include <cstdio>

namespace zunel {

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
  if (!ui_.VentanaVisible()) return;
  if (SoloEmergencia && !urgente) return;

  std::string linea = Sello(reloj_.HoraLocal());
  linea += texto;
  linea += "\r\n";
  if (archivo_) {
    std::fwrite(linea.data(), 1, linea.size(), archivo_);
    // A crash must not take the last lines with it.
    std::fflush(archivo_);
  }
  if (lineasDebug_ > 30) {
    textDebug_.assign(texto);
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
  archivo_ = nullptr;
}

}  // namespace zunel
