// The reply path: the real MaestroModbus and LectorPuntos over a serial line whose replies
// (bytes, chunking and arrival times) come from the input, on a fake clock.
#include <fuzzer/FuzzedDataProvider.h>

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "acquisition/crc_modbus.h"
#include "acquisition/diagnostico_lineas.h"
#include "acquisition/lectura_punto.h"
#include "acquisition/modbus_maestro.h"
#include "acquisition/registro_eventos.h"
#include "acquisition/tabla_puntos.h"
#include "acquisition/trama_modbus.h"
#include "tests/fuzz/comprobar.h"
#include "tests/support/fakes.h"

namespace zunel {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// Time moves only when the code waits or a byte is awaited.
class RelojFalso : public Reloj {
 public:
  Instante Ahora() override { return ahora; }
  FechaHora HoraLocal() override { return {}; }
  void Dormir(microseconds d) override {
    COMPROBAR(d.count() >= 0 && d < std::chrono::seconds(1), "a wait of %lld us",
              static_cast<long long>(d.count()));
    ahora += d;
  }
  Instante ahora{};
};

struct Trozo {
  Reloj::Instante llegada;
  std::vector<uint8_t> bytes;
};

// One line: each request it is sent takes its reply from the input, split in chunks that
// arrive at times the input chooses; what arrives after the master stopped waiting is stale.
class LineaFuzz : public LineaSerie {
 public:
  LineaFuzz(FuzzedDataProvider& datos, RelojFalso& reloj) : datos_(datos), reloj_(reloj) {}

  bool Abrir(const std::string&, const std::string&) override { return abierta = true; }
  void Cerrar() override { abierta = false; }
  bool EstaAbierta() const override { return abierta; }
  size_t DescartarEntrada(std::vector<uint8_t>& descartados) override {
    size_t cuantos = 0;
    while (!pendientes_.empty() && pendientes_.front().llegada <= reloj_.ahora) {
      const auto& b = pendientes_.front().bytes;
      descartados.insert(descartados.end(), b.begin(), b.end());
      cuantos += b.size();
      pendientes_.pop_front();
    }
    return cuantos;
  }
  bool Escribir(std::span<const uint8_t> bytes) override {
    COMPROBAR(!Esperando(), "a request was sent while the reply to the last one was awaited");
    pedido.assign(bytes.begin(), bytes.end());
    pedido_ = pedido;
    COMPROBAR(pedido.size() >= 4, "a request of %zu bytes", pedido.size());
    auto crc = CrcModbus(std::span(pedido).first(pedido.size() - 2));
    COMPROBAR(crc[0] == pedido[pedido.size() - 2] && crc[1] == pedido.back(),
              "a request with a wrong CRC");
    enviado_ = reloj_.ahora;
    ventana_ = pedido[1] == kFuncionEscribir ? MaestroModbus::kVentanaEscritura
                                             : MaestroModbus::kVentanaLectura;
    COMPROBAR(pedido[1] == funcionPermitida, "function %d sent where %d was asked for", pedido[1],
              funcionPermitida);
    recibidos_.clear();
    recibioRespuesta_ = false;
    if (datos_.ConsumeBool()) return false;  // the driver refuses the bytes now and then
    enTransaccion_ = true;
    Programar();
    return true;
  }
  void Leer(std::vector<uint8_t>& destino, size_t total, microseconds espera) override {
    COMPROBAR(espera.count() > 0, "a read without time");
    // Past the window only to see whether more follows a whole reply that came (a slave
    // later than the window answers the last request in this one's), and then not for long.
    COMPROBAR(reloj_.ahora + espera <= enviado_ + (recibioRespuesta_ ? 7 : 1) * ventana_,
              "a read that waits past the transaction's window");
    const auto limite = reloj_.ahora + espera;
    while (destino.size() < total && !pendientes_.empty() &&
           pendientes_.front().llegada <= limite) {
      Trozo& t = pendientes_.front();
      reloj_.ahora = std::max(reloj_.ahora, t.llegada);
      size_t n = std::min(total - destino.size(), t.bytes.size());
      destino.insert(destino.end(), t.bytes.begin(), t.bytes.begin() + n);
      recibidos_.insert(recibidos_.end(), t.bytes.begin(), t.bytes.begin() + n);
      t.bytes.erase(t.bytes.begin(), t.bytes.begin() + n);
      if (t.bytes.empty()) pendientes_.pop_front();
    }
    if (destino.size() < total) reloj_.ahora = limite;
    if (enTransaccion_ && !Esperando()) {
      recibioRespuesta_ = recibidos_.size() >= LargoRespuesta(pedido_, recibidos_);
      enTransaccion_ = false;
    }
  }
  ConfigSerie Config() const override { return config_; }

  bool abierta = false;
  uint8_t funcionPermitida = kFuncionLeer;
  std::vector<uint8_t> pedido;

 private:
  // Within the window and short of what the master takes for a whole reply (an exception
  // reply is complete at five bytes).
  bool Esperando() const {
    return enTransaccion_ && reloj_.ahora < enviado_ + ventana_ &&
           recibidos_.size() < LargoRespuesta(pedido_, recibidos_);
  }

  // The reply to `pedido`: well formed with a value of the input (a good reply, perhaps with
  // one byte changed), or raw bytes of the input.
  void Programar() {
    std::vector<uint8_t> r;
    if (datos_.ConsumeBool()) {
      const uint16_t valor = datos_.ConsumeIntegral<uint16_t>();
      r = {pedido[0], pedido[1]};
      if (pedido[1] == kFuncionEscribir) {
        r.insert(r.end(), pedido.begin() + 2, pedido.begin() + 4);
        r.push_back(static_cast<uint8_t>(valor >> 8));
        r.push_back(static_cast<uint8_t>(valor));
      } else {
        r.push_back(2);
        r.push_back(static_cast<uint8_t>(valor >> 8));
        r.push_back(static_cast<uint8_t>(valor));
      }
      auto crc = CrcModbus(r);
      r.insert(r.end(), crc.begin(), crc.end());
      if (datos_.ConsumeBool() && !r.empty()) {
        r[datos_.ConsumeIntegralInRange<size_t>(0, r.size() - 1)] ^=
            datos_.ConsumeIntegral<uint8_t>();
      }
    } else {
      r = datos_.ConsumeBytes<uint8_t>(datos_.ConsumeIntegralInRange<size_t>(0, 300));
    }
    auto llegada = reloj_.ahora;
    size_t hecho = 0;
    while (hecho < r.size()) {
      size_t n = datos_.ConsumeIntegralInRange<size_t>(1, r.size() - hecho);
      llegada += microseconds(datos_.ConsumeIntegralInRange<int>(0, 200000));
      pendientes_.push_back({llegada, {r.begin() + hecho, r.begin() + hecho + n}});
      hecho += n;
    }
  }

  FuzzedDataProvider& datos_;
  RelojFalso& reloj_;
  ConfigSerie config_{};
  std::deque<Trozo> pendientes_;
  Reloj::Instante enviado_{};
  milliseconds ventana_{0};
  std::vector<uint8_t> pedido_, recibidos_;  // of the transaction under way
  bool enTransaccion_ = false;
  bool recibioRespuesta_ = false;  // the transaction under way got as much as a whole reply
};

uint16_t Palabra(const std::vector<uint8_t>& t, size_t i) {
  return static_cast<uint16_t>(t[i] << 8 | t[i + 1]);
}

}  // namespace
}  // namespace zunel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t largo) {
  using namespace zunel;
  FuzzedDataProvider datos(bytes, largo);
  RelojFalso reloj;
  reloj.ahora += std::chrono::hours(1);
  LineaFuzz linea0(datos, reloj), linea1(datos, reloj);
  prueba::InterfazFalsa ui;
  prueba::ProcesosFalsos procesos;
  ControlesAdquisicion controles;
  RegistroEventos registro(ui, reloj, controles.TextDebug, "/nonexistent/zunel.log");
  DiagnosticoLineas diagnostico(reloj, registro);
  Puertos puertos({&linea0, &linea1}, controles, ui, registro, procesos, "/nonexistent",
                  &diagnostico);
  puertos.Estado.AvisarCadaDesconexion = true;
  ui.alMostrar = [&] { puertos.Estado.YaAvisado = false; };
  linea0.abierta = linea1.abierta = true;
  EstadoCiclo estado;
  estado.ValorFalsoDesde = 30000;
  MaestroModbus maestro(puertos, reloj, ui, estado, diagnostico);
  LectorPuntos lector(maestro, puertos, diagnostico, registro);
  // Both ways of reading an analog point: two requests, or value and status in one.
  lector.FijarLecturaAgrupada(datos.ConsumeBool());

  for (int paso = 0; paso < 32 && datos.remaining_bytes() > 0; ++paso) {
    const int32_t direccion = datos.ConsumeIntegralInRange<int32_t>(-2, 502);
    if (datos.ConsumeBool()) {
      static constexpr int32_t kTipos[] = {1, 2, 3, 0, 7, 101, 876, 1280, 65535, 70000};
      const int32_t tipo = datos.PickValueInArray(kTipos);
      const int32_t cantidad = datos.ConsumeIntegralInRange<int32_t>(0, 3);
      linea0.funcionPermitida = linea1.funcionPermitida = kFuncionLeer;
      const int32_t valor = lector.LeerPunto(direccion, tipo, cantidad);
      COMPROBAR(valor == kSinLectura || (valor >= -30000 && valor <= 30000), "value %d", valor);
      continue;
    }
    // A value taken from the write-back queue.
    const int32_t registro = datos.ConsumeIntegralInRange<int32_t>(-1, 65536);
    const int16_t valor = datos.ConsumeIntegral<int16_t>();
    std::vector<uint8_t> respuesta;
    for (LineaFuzz* l : {&linea0, &linea1}) {
      l->pedido.clear();
      l->funcionPermitida = kFuncionEscribir;
    }
    maestro.EscribirRegistro(direccion, registro, 1, valor, respuesta);
    for (LineaFuzz* l : {&linea0, &linea1}) {
      const auto& p = l->pedido;
      if (p.empty()) continue;
      COMPROBAR(p.size() >= 9 && p[1] == kFuncionEscribir, "a write sent another request");
      COMPROBAR(Palabra(p, 2) == registro && ASigno16(Palabra(p, p.size() - 4)) == valor,
                "wrote %d to register %u, the queue held %d for %d",
                ASigno16(Palabra(p, p.size() - 4)), Palabra(p, 2), valor, registro);
    }
  }
  return 0;
}
