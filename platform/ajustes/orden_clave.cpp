/*
 * Carries out the set-password order. OrdenPonerClave gets the password through the reader it is
 * handed, stores it with ClaveOperador::Poner and turns the outcome into an exit status;
 * LeerSecretoDeEntrada has the shape of such a reader.
 */
#include "platform/ajustes/orden_clave.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>

namespace zunel {

bool EntradaEsTerminal() {
  return isatty(STDIN_FILENO);
}

std::optional<std::string> LeerSecretoDeEntrada(const std::string& pregunta) {
  const bool terminal = EntradaEsTerminal();
  termios antes{};
  // False for a pipe: no question is shown and there are no terminal settings to restore.
  const bool sinEco = terminal && tcgetattr(STDIN_FILENO, &antes) == 0;
  if (sinEco) {
    std::cerr << pregunta << std::flush;
    termios oculto = antes;
    oculto.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    // TCSAFLUSH also drops input typed before the echo went off.
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &oculto);
  }
  std::string linea;
  const bool leida = static_cast<bool>(std::getline(std::cin, linea));
  if (sinEco) {
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &antes);
    std::cerr << "\n";
  }
  if (!leida) return std::nullopt;
  // Input with CR LF line ends leaves the CR here, where it would become part of the password.
  if (linea.ends_with('\r')) linea.pop_back();
  return linea;
}

int FallarOrden(const std::string& programa, std::ostream& salida, const std::string& texto) {
  salida << programa << ": " << texto << "\n";
  return 1;
}

int OrdenPonerClave(const std::string& programa, ClaveOperador& clave, const LectorSecreto& leer,
                    bool repetir, std::ostream& salida) {
  std::optional<std::string> nueva = leer("Nueva clave del operador: ");
  if (!nueva || nueva->empty())
    return FallarOrden(programa, salida, "no se dio una clave; nada cambio");
  // Input that ends before the second entry gives nullopt, which counts as a mismatch.
  if (repetir && leer("Repitala: ") != nueva)
    return FallarOrden(programa, salida, "las dos claves no coinciden; nada cambio");
  std::string error;
  if (!clave.Poner(*nueva, &error))
    return FallarOrden(programa, salida, "no se pudo fijar la clave: " + error + "; nada cambio");
  salida << programa << ": clave del operador fijada en " << clave.Ruta().string() << "\n";
  return 0;
}

}  // namespace zunel
