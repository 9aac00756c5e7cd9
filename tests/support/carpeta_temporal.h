/*
 * Gives a test a uniquely named directory under the system's temporary path, with whole-file
 * binary reads and writes inside it, and deletes the tree on destruction.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace zunel::prueba {

// A program folder of its own for one test, removed afterwards.
class CarpetaTemporal {
 public:
  CarpetaTemporal() {
    // mkdtemp replaces the X characters in place, so it needs a writable buffer.
    std::string plantilla = (std::filesystem::temp_directory_path() / "zunel-XXXXXX").string();
    ruta_ = mkdtemp(plantilla.data());
  }
  ~CarpetaTemporal() {
    // The error_code overload reports failure without throwing, which would end the program from a
    // destructor.
    std::error_code ec;
    std::filesystem::remove_all(ruta_, ec);
  }
  const std::filesystem::path& Ruta() const { return ruta_; }
  std::filesystem::path operator/(const std::string& nombre) const { return ruta_ / nombre; }

  void Escribir(const std::string& nombre, const std::string& contenido) const {
    std::ofstream(ruta_ / nombre, std::ios::binary) << contenido;
  }
  std::string Leer(const std::string& nombre) const {
    // A file that cannot be opened reads as an empty string.
    std::ifstream f(ruta_ / nombre, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
  }

 private:
  std::filesystem::path ruta_;
};

}  // namespace zunel::prueba
