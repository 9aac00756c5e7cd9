// simplanta: serves a plant described by options and a configuration file until SIGINT/SIGTERM.
#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <mutex>

#include "platform/textos.h"
#include "tools/simplanta/configuracion.h"

// Reads and checks the whole configuration before starting anything, then serves until a signal
// ends the wait. The exit code is 2 for a configuration that is refused, 1 when the log cannot be
// opened or the lines cannot start, and 0 otherwise.
int main(int argc, char** argv) {
  using namespace simplanta;
  Planta planta;
  Configuracion config;
  std::string error;
  if (!LeerArgumentos({argv + 1, argv + argc}, planta, config, error)) {
    std::fprintf(stderr, "simplanta: %s\n(simplanta --help explains the options)\n", error.c_str());
    return 2;
  }
  if (config.ayuda) {
    std::fputs(kAyuda, stdout);
    return 0;
  }
  if (config.numeroLineas && config.lineaMayor >= config.numeroLineas) {
    std::fprintf(stderr, "simplanta: line %d is named but --lines is %d\n", config.lineaMayor,
                 config.numeroLineas);
    return 2;
  }
  for (const auto& f : config.fallasPasarela) {
    if (config.lineas[f.linea].transporte == Transporte::Pty) {
      std::fprintf(stderr, "simplanta: --gateway-fault: line %d is not served over TCP\n", f.linea);
      return 2;
    }
  }
  // Otherwise Atender would store a copy of each request and memory would grow for as long as the
  // program runs.
  planta.GuardarTramas(false);

  // Blocked before any thread starts, so every thread inherits the mask and sigwait gets them.
  sigset_t senales;
  sigemptyset(&senales);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGUSR1, SIGUSR2}) sigaddset(&senales, s);
  pthread_sigmask(SIG_BLOCK, &senales, nullptr);

  Simulador simulador(planta);
  std::FILE* registro = nullptr;
  std::mutex mutexRegistro;
  const auto inicio = std::chrono::steady_clock::now();
  if (!config.registro.empty()) {
    registro = std::fopen(config.registro.c_str(), "w");
    if (!registro) {
      std::perror(("simplanta: " + config.registro).c_str());
      return 1;
    }
    // The callback captures the file, the mutex and the start time by reference, so they must stay
    // alive until Detener has returned.
    simulador.AlPedido([&](int linea, const std::vector<uint8_t>& pedido,
                           const std::vector<uint8_t>& respuesta) {
      const double t =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
      std::lock_guard lock(mutexRegistro);
      std::fprintf(registro, "%.3f line %d: %s -> %s\n", t, linea, zunel::TextoHex(pedido).c_str(),
                   respuesta.empty() ? "(no reply)" : zunel::TextoHex(respuesta).c_str());
      std::fflush(registro);
    });
  }
  if (!simulador.Iniciar(config.Lineas())) {
    std::fprintf(stderr, "%s\n", simulador.Error().c_str());
    return 1;
  }
  config.AplicarFallasPasarela(simulador);
  auto anunciar = [&](int linea) {
    std::printf("line %d: %s\n", linea, simulador.RutaEsclava(linea).c_str());
    // Flushed so that a program reading through a pipe sees the path at once.
    std::fflush(stdout);
  };
  const int lineas = static_cast<int>(config.Lineas().size());
  for (int i = 0; i < lineas; ++i) anunciar(i);

  // SIGUSR1 and SIGUSR2 replug line 0 and line 1; any other signal ends the program.
  int senal = 0;
  while (sigwait(&senales, &senal) == 0 && (senal == SIGUSR1 || senal == SIGUSR2)) {
    const int linea = senal == SIGUSR1 ? 0 : 1;
    if (linea >= lineas) continue;
    // A failed replug is only reported; the other lines go on being served.
    if (simulador.Reconectar(linea))
      anunciar(linea);
    else
      std::fprintf(stderr, "%s\n", simulador.Error().c_str());
  }
  // Stops before the file is closed, because the callback writes to it.
  simulador.Detener();
  if (registro) std::fclose(registro);
  return 0;
}
