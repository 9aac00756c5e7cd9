#pragma once
// For tests only: a Modbus TCP slave (or gateway) on 127.0.0.1 built on libmodbus, a peer that
// shares no code with the products, so that pravik's TCP lines are checked against someone
// else's reading of the protocol. It serves one client at a time on its own thread; when that
// client goes, it accepts the next one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zunel::prueba {

class ServidorLibmodbus {
 public:
  // Holding registers 0..kRegistros-1 of every unit; beyond them libmodbus answers exception 02.
  static constexpr int kRegistros = 2048;

  ServidorLibmodbus();
  ~ServidorLibmodbus();  // stops
  ServidorLibmodbus(const ServidorLibmodbus&) = delete;
  ServidorLibmodbus& operator=(const ServidorLibmodbus&) = delete;

  // Listens on 127.0.0.1:puerto (0: the system chooses) and starts serving; false and Error()
  // when it cannot (or when it already runs).
  bool Iniciar(uint16_t puerto = 0);
  uint16_t Puerto() const { return puerto_; }  // the bound port, once Iniciar succeeded

  // A unit (slave id) that exists, its registers all zero; adding it again keeps them.
  void AgregarUnidad(uint8_t unidad);
  // Holding register of a unit; nothing happens for a unit not added or a register past
  // kRegistros.
  void FijarRegistro(uint8_t unidad, uint16_t registro, uint16_t valor);
  // nullopt for a unit not added or a register past kRegistros.
  std::optional<uint16_t> Registro(uint8_t unidad, uint16_t registro) const;

  // How requests for units never added are answered: exception 0B (gateway target failed to
  // respond), the default, or not at all.
  enum class Desconocidas { Excepcion0B, Silencio };
  void FijarDesconocidas(Desconocidas d);
  // While `siempre`, every request for that unit is answered with exception 04 (slave device
  // failure), whether the unit was added or not.
  void FijarExcepcion(uint8_t unidad, bool siempre);
  // Requests received for that unit id, however they were answered. A request is counted
  // before its answer is sent, so a client that has the answer sees it counted.
  int Pedidos(uint8_t unidad) const;

  // Closes the client's connection and the listening socket and joins the thread; prompt even
  // while the thread waits for a client or a request. Idempotent.
  void Detener();
  const std::string& Error() const { return error_; }  // why Iniciar failed

 private:
  struct Estado;
  void Servir();
  void Responder(const uint8_t* consulta, int largo);

  std::unique_ptr<Estado> estado_;
  uint16_t puerto_ = 0;
  std::string error_;
};

}  // namespace zunel::prueba
