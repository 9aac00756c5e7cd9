#pragma once
// The event log: the text box TextDebug and, while its option is on, the log file.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/interfaz_usuario.h"
#include "platform/reloj.h"

namespace zunel {

// The text with its control characters shown as \r, \n, \t or \xNN.
std::string TextoVisible(std::string_view texto);

class RegistroEventos {
 public:
  // `textDebug` is the text box's model; `archivo` the log file (zunel.log in the program folder).
  RegistroEventos(InterfazUsuario& ui, Reloj& reloj, std::string& textDebug,
                  std::filesystem::path archivo);
  ~RegistroEventos();
  RegistroEventos(const RegistroEventos&) = delete;
  RegistroEventos& operator=(const RegistroEventos&) = delete;

  void Registrar(std::string_view texto, bool urgente);

  // Ticking and unticking "Generar c:\zunel.log". False when the file cannot be opened.
  bool AbrirArchivoLog();
  void CerrarArchivoLog();
  bool GenerarLog() const { return archivo_ != nullptr; }

  bool SoloEmergencia = false;
  int16_t LineasDebug() const { return lineasDebug_; }
  // The log's clock, for those that pace what they log.
  Reloj::Instante Ahora() { return reloj_.Ahora(); }

  // "date (time) " in the fixed form used by the box and the file alike.
  static std::string Sello(const FechaHora& f);

 private:
  InterfazUsuario& ui_;
  Reloj& reloj_;
  std::string& textDebug_;
  std::filesystem::path rutaArchivo_;
  std::FILE* archivo_ = nullptr;
  int16_t lineasDebug_ = 0;
};

}  // namespace zunel
