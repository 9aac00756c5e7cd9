#pragma once
// The C library's locale set to a Spanish plant PC's for a test's scope (decimal comma), then
// put back; what Qt's application start does from the user's settings.

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace zunel::prueba {

class LocalePlanta {
 public:
  LocalePlanta() : anterior_(std::setlocale(LC_ALL, nullptr)) {
    activo_ = std::setlocale(LC_ALL, "es_CL.UTF-8") != nullptr;
  }
  ~LocalePlanta() { std::setlocale(LC_ALL, anterior_.c_str()); }
  LocalePlanta(const LocalePlanta&) = delete;
  LocalePlanta& operator=(const LocalePlanta&) = delete;

  // False when the machine lacks the locale; scripts/setup makes it.
  bool Activo() const { return activo_ && *std::localeconv()->decimal_point == ','; }

 private:
  std::string anterior_;
  bool activo_ = false;
};

}  // namespace zunel::prueba
