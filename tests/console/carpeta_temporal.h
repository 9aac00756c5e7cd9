/*
 * Ties a folder's life to an object: the constructor creates it, Escribir fills it and the
 * destructor deletes the whole tree, so a path taken from ruta() is of use only while the object
 * lives.
 */
#pragma once
// A fresh program folder under the system's temporary directory, removed at the end of the test.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace zunel {

class CarpetaTemporal {
 public:
  CarpetaTemporal() {
    // mkdtemp overwrites the six X's in place, so it needs a writable buffer.
    std::string plantilla = (std::filesystem::temp_directory_path() / "zunel-XXXXXX").string();
    if (mkdtemp(plantilla.data()) == nullptr) throw std::filesystem::filesystem_error(
        "mkdtemp", std::make_error_code(std::errc::io_error));
    ruta_ = plantilla;
  }
  ~CarpetaTemporal() {
    // The error_code overload reports a failed removal without throwing from the destructor.
    std::error_code ignorado;
    std::filesystem::remove_all(ruta_, ignorado);
  }
  // A copy would delete the same folder a second time.
  CarpetaTemporal(const CarpetaTemporal&) = delete;
  CarpetaTemporal& operator=(const CarpetaTemporal&) = delete;

  const std::filesystem::path& ruta() const { return ruta_; }

  void Escribir(const std::string& nombre, std::string_view contenido) const {
    std::ofstream(ruta_ / nombre, std::ios::binary).write(contenido.data(), contenido.size());
  }

 private:
  std::filesystem::path ruta_;
};

}  // namespace zunel
