#pragma once
// The plant and its lines as the program's options and configuration file describe them.

#include <array>
#include <string>
#include <vector>

#include "tools/simplanta/planta.h"
#include "tools/simplanta/simulador.h"

namespace simplanta {

// A gateway fault asked for in the options, set on the Simulador once it serves the lines.
enum class FallaPasarela { Rechazar, Colgar, Cortar, LargoIncorrecto };

struct Configuracion {
  std::array<OpcionesLinea, kLineas> lineas;
  int numeroLineas = 0;  // 0: up to the highest line named, at least one
  int lineaMayor = 0;    // the highest line that anything names
  std::string registro;  // --log
  bool ayuda = false;
  struct Pasarela {
    int linea;
    FallaPasarela falla;
    int veces;  // replies cut or given a wrong length
  };
  std::vector<Pasarela> fallasPasarela;

  std::vector<OpcionesLinea> Lineas() const;
  void AplicarFallasPasarela(Simulador& simulador) const;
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
