// A process that announces a window caption through the channel and lives until it is killed:
//   anunciador_prueba <program folder> <caption> [iniciando|leyendo|detenida] [sordo]
// "leyendo" reports one completed cycle, now, and no other; "sordo" ignores SIGTERM, as a process
// caught in a driver may. Prints "listo" once all is announced.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "platform/ventanas/anunciador_ventana.h"

int main(int argc, char** argv) {
  if (argc < 3 || argc > 5) return 2;
  zunel::AnunciadorVentana anunciador(argv[1]);
  if (!anunciador.Anunciar(argv[2])) return 1;
  const std::string lectura = argc > 3 ? argv[3] : "iniciando";
  if (lectura == "leyendo") anunciador.CicloCompleto();
  if (lectura == "detenida") anunciador.Lectura(false);
  if (argc > 4 && std::string(argv[4]) == "sordo") std::signal(SIGTERM, SIG_IGN);
  std::puts("listo");
  std::fflush(stdout);
  for (;;) pause();
}
