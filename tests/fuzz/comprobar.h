#pragma once
// A failed property stops the fuzzer with the reason; libFuzzer keeps the input that caused it.

#include <cstdio>
#include <cstdlib>

#define COMPROBAR(condicion, ...)                                \
  do {                                                           \
    if (!(condicion)) {                                          \
      std::fprintf(stderr, "property failed: %s: ", #condicion); \
      std::fprintf(stderr, __VA_ARGS__);                         \
      std::fprintf(stderr, "\n");                                \
      std::abort();                                              \
    }                                                            \
  } while (0)
