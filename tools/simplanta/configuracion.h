#pragma once
// The plant and its lines as the program's options and configuration file describe them.

#include <array>
#include <string>
#include <vector>

#include "tools/simplanta/planta.h"
#include "tools/simplanta/simulador.h"

namespace simplanta {

struct Configuracion {
  std::array<OpcionesLinea, 2> lineas;
  int numeroLineas = 0;  // 0: two when anything names line 1, otherwise one
  bool nombraLinea1 = false;
  std::string registro;  // --log
  bool ayuda = false;

  std::vector<OpcionesLinea> Lineas() const;
};

extern const char* const kAyuda;

// One statement, as a line of the file holds it or an option after its "--": a key and its
// fields. Devices and faults go into `planta` in the order given; false and `error` on a
// statement that is not understood.
bool AplicarDeclaracion(const std::string& clave, const std::string& valor, Planta& planta,
                        Configuracion& config, std::string& error);
bool LeerArchivo(const std::string& ruta, Planta& planta, Configuracion& config,
                 std::string& error);
bool LeerArgumentos(const std::vector<std::string>& argumentos, Planta& planta,
                    Configuracion& config, std::string& error);

}  // namespace simplanta
