#pragma once
// For tests only: a built program started with its standard output on a pipe, as a plant's
// script would read what it prints.

#include <spawn.h>
#include <unistd.h>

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

}  // namespace zunel::prueba
