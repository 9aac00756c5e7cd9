#pragma once
// Cuts the bytes that arrive on a line into request frames, as a slave does.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace simplanta {

// Length of the request that starts with `bytes`, as its function code fixes it: 0 while too
// little of the header has arrived to know, -1 for a function without a fixed length here.
int LongitudPedido(std::span<const uint8_t> bytes);

class Delimitador {
 public:
  void Agregar(std::span<const uint8_t> bytes);
  // The next frame with a good CRC, dropping bytes that cannot start one. After a silence what
  // is still incomplete never will be, so it is dropped (or taken whole when its CRC is good)
  // and the buffer ends empty.
  std::optional<std::vector<uint8_t>> Siguiente(bool trasSilencio = false);
  bool Vacio() const { return buffer_.empty(); }

 private:
  bool TramaCompletaEn(size_t desde) const;
  std::vector<uint8_t> Sacar(size_t n);

  std::vector<uint8_t> buffer_;
};

}  // namespace simplanta
