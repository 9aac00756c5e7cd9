#pragma once
// Replacing a whole file in one step: written beside itself, then renamed over the old one, so a
// reader finds the old text or the new one, never a short file.

#include <filesystem>
#include <string_view>

namespace zunel {

enum class Durabilidad {
  Ninguna,  // the file means nothing after a reboot: no waiting for the disk
  Disco,    // synced before and after the rename: a power loss keeps the old or the new file
};

// The new file's mode is left to the umask (0666 before it). False on any fault, and then the
// old file is as it was and no temporary stays.
bool ReemplazarArchivo(const std::filesystem::path& destino, std::string_view texto,
                       Durabilidad durabilidad);

}  // namespace zunel
