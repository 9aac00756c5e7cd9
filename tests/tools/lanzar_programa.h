#pragma once
// For tests only: a built program started with its standard output on a pipe, as a plant's
// script would read what it prints.

#include <poll.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace zunel::prueba {

struct ProgramaLanzado {
  pid_t pid = -1;
  int salida = -1;  // the read end of its standard output
};

// pid -1 when it could not be started.
inline ProgramaLanzado LanzarConSalida(std::vector<std::string> argumentos) {
  std::vector<char*> argv;
  for (auto& a : argumentos) argv.push_back(a.data());
  argv.push_back(nullptr);
  int tubo[2];
  if (pipe(tubo) != 0) return {};
  posix_spawn_file_actions_t acciones;
  posix_spawn_file_actions_init(&acciones);
  posix_spawn_file_actions_adddup2(&acciones, tubo[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&acciones, tubo[0]);
  ProgramaLanzado p;
  const bool lanzado = posix_spawn(&p.pid, argv[0], &acciones, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&acciones);
  close(tubo[1]);
  if (!lanzado) {
    close(tubo[0]);
    return {};
  }
  p.salida = tubo[0];
  return p;
}

// What the program printed, up to its `cuantas`-th line, awaited until `espera` has passed.
inline std::string LineasDe(int salida, int cuantas,
                            std::chrono::milliseconds espera = std::chrono::seconds(5)) {
  std::string texto;
  const auto plazo = std::chrono::steady_clock::now() + espera;
  while (std::count(texto.begin(), texto.end(), '\n') < cuantas &&
         std::chrono::steady_clock::now() < plazo) {
    pollfd p{salida, POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char bytes[256];
    const ssize_t n = read(salida, bytes, sizeof bytes);
    if (n <= 0) break;
    texto.append(bytes, static_cast<size_t>(n));
  }
  return texto;
}

}  // namespace zunel::prueba
