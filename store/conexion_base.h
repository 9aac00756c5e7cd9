#pragma once
// The connection to the database (and the live table), and the point list loaded from it.

#include <string>

#include "store/contexto_datos.h"

namespace zunel {

class ConexionBase {
 public:
  explicit ConexionBase(ContextoDatos& c) : c_(c) {}

  void ConectarBaseDatos();

  // The OLE DB form kept in CadenaConexion, from the database panel's texts.
  static std::string ConstruirCadena(const ControlesDatos& controles,
                                     ParametrosConexion& parametros);

 private:
  bool CargarPuntos(std::string& falla);
  void Fallo(const std::string& falla);

  ContextoDatos& c_;
};

}  // namespace zunel
