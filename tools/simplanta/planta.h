#pragma once
// The simulated plant: Modbus slaves on up to eight lines, their registers and the faults asked of
// them.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <vector>

namespace simplanta {

enum class Falla {
  Ninguna,
  Silencio,
  Tarde,
  Excepcion,
  OtraDireccion,
  Basura,
  Estado3,
  FueraDeRango,
  CrcMalo,     // the reply with its CRC damaged
  CuentaMala,  // a read reply of one register more than asked, whole and with a right CRC
  RuidoAntes,  // noise bytes just in front of the reply
  Lenta,       // the reply comes after the master's read window, inside its next one
};

// Controller registers: the set point, and every register that function 16 may write.
inline constexpr uint16_t kRegistroConsigna = 876;
inline constexpr std::array<uint16_t, 11> kParametrosControlador = {876, 769, 842, 843, 805, 789,
                                                                    819, 853, 854, 855, 856};
inline constexpr uint16_t kRegistroValor = 256;
inline constexpr uint16_t kRegistroEstado = 257;
inline constexpr uint16_t kRegistroDigital = 1280;
// How fast a controller's temperature follows its set point.
inline constexpr int kDecimasPorSegundo = 1;

// A late reply starts this long after its request, past the master's windows.
inline constexpr std::chrono::milliseconds kDemoraTarde{250};
// A slow one starts past the master's 70 ms read window, inside the window of the request
// that follows it.
inline constexpr std::chrono::milliseconds kDemoraLenta{100};
// What noise in front of a reply looks like: bytes no slave address can take.
inline constexpr std::array<uint8_t, 3> kRuido = {0xFF, 0x00, 0xFF};
// Lines 0..kLineas-1.
inline constexpr int kLineas = 8;

// What a slave puts on the line for one request.
struct Respuesta {
  std::vector<uint8_t> bytes;
  std::chrono::milliseconds demora{0};  // when not 0, sent this long after the request
  // The fault that shaped it, so a gateway in front can carry it over to its own framing.
  Falla falla = Falla::Ninguna;
};

class Planta {  // all methods thread-safe
 public:
  using Reloj = std::function<std::chrono::steady_clock::time_point()>;
  explicit Planta(Reloj reloj = &std::chrono::steady_clock::now);

  // Adding a device at an address replaces the one there (its fault stays).
  void AgregarAnalogico(int linea, uint8_t direccion, int16_t valor, uint16_t estado = 0);
  void AgregarDigital(int linea, uint8_t direccion, int16_t valor);
  void AgregarControlador(int linea, uint8_t direccion, int16_t temperatura, int16_t consigna);
  // Adds the register if missing (and a bare device holding it if there is none).
  void FijarRegistro(int linea, uint8_t direccion, uint16_t registro, int16_t valor);
  std::optional<int16_t> Registro(int linea, uint8_t direccion, uint16_t registro) const;
  void FijarFalla(int linea, uint8_t direccion, Falla falla, int veces = -1);  // -1: until changed
  // Valid frames received for that address, whether or not a device is there.
  int Pedidos(int linea, uint8_t direccion) const;
  std::vector<std::vector<uint8_t>> Tramas(int linea) const;  // every valid request frame, in order
  void OlvidarTramas();                                       // clears counts and frame history
  // A long-running program turns the frame history off so it does not grow without end.
  void GuardarTramas(bool guardar);
  // Absent slaves of the line get exception 0x0B at once, as behind a Modbus gateway, instead
  // of silence; a scan of every address then costs line time, not time-outs.
  void ResponderAusentes(int linea, bool responder);
  // The slave refuses every read of more than one register with exception 02, as a module
  // that serves its registers only one at a time.
  void SoloUnRegistro(int linea, uint8_t direccion, bool solo = true);

  // One request frame (CRC already checked) arriving on a line: counts it and says what the
  // slave answers, nothing when no slave there answers.
  std::optional<Respuesta> Atender(int linea, std::span<const uint8_t> pedido);

 private:
  struct Dispositivo {
    std::map<uint16_t, int16_t> registros;
    bool controlador = false;
    // A controller's temperature in thousandths of a tenth, as it was at `desde`.
    int64_t temperatura = 0;
    std::chrono::steady_clock::time_point desde;
  };
  struct FallaActiva {
    Falla falla = Falla::Ninguna;
    int veces = -1;
  };
  struct Linea {
    std::map<uint8_t, Dispositivo> dispositivos;
    std::map<uint8_t, FallaActiva> fallas;
    std::map<uint8_t, int> pedidos;
    std::set<uint8_t> soloUnRegistro;
    bool gateway = false;
    std::vector<std::vector<uint8_t>> tramas;
  };

  Linea& LaLinea(int linea);
  const Linea& LaLinea(int linea) const;
  void Agregar(int linea, uint8_t direccion, Dispositivo d);
  int16_t Leer(const Dispositivo& d, uint16_t registro) const;
  void Escribir(Dispositivo& d, uint16_t registro, int16_t valor);
  int64_t TemperaturaAhora(const Dispositivo& d) const;
  Falla TomarFalla(Linea& l, uint8_t direccion);
  std::vector<uint8_t> Contestar(Dispositivo& d, std::span<const uint8_t> pedido, Falla falla,
                                 bool soloUno);

  Reloj reloj_;
  mutable std::mutex mutex_;
  std::array<Linea, kLineas> lineas_;
  bool guardarTramas_ = true;
  std::mt19937 azar_{std::random_device{}()};
};

}  // namespace simplanta
