#pragma once
// The monthly look at the database's size, and the shrink of a log that has grown too large.

#include <optional>
#include <string>

#include "store/contexto_datos.h"

namespace zunel {

class TamanoBase {
 public:
  static constexpr double kLimiteLogMb = 160;

  explicit TamanoBase(ContextoDatos& c) : c_(c) {}

  void RevisarTamanoBase();

  // Pages of 8 KB to megabytes with one decimal, halves to even.
  static double MegasDePaginas(double paginas);
  static double MegasDeBytes(double bytes);
  // Up to one decimal, no trailing ".0".
  std::string TextoMegas(double megas) const;

  char SeparadorDecimal = '.';

 private:
  double TamanoLog();
  double TamanoDatos();
  void Reducir();
  double LeerPaginas(const std::string& sql);

  ContextoDatos& c_;
};

}  // namespace zunel
