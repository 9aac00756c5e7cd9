#pragma once
// Lookup of top-level windows by caption.

#include <string>

namespace zunel {

class Ventanas {
 public:
  virtual ~Ventanas() = default;
  // True while a top-level window exists, shown or hidden, whose whole caption equals `titulo`
  // without regard to letter case.
  virtual bool ExisteVentana(const std::string& titulo) = 0;
};

// Whole captions (UTF-8) compared without regard to letter case, as the window lookup compares
// them.
bool MismoTitulo(const std::string& a, const std::string& b);

}  // namespace zunel
