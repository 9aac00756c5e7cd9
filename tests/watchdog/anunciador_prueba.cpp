// A process that announces a window caption through the channel and lives until it is killed:
// anunciador_prueba <program folder> <caption>. Prints "listo" once the caption is announced.
#include <unistd.h>

#include <cstdio>

#include "platform/ventanas/anunciador_ventana.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  zunel::AnunciadorVentana anunciador(argv[1]);
  if (!anunciador.Anunciar(argv[2])) return 1;
  std::puts("listo");
  std::fflush(stdout);
  for (;;) pause();
}
