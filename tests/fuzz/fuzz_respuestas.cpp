// The reply path: the real MaestroModbus and LectorPuntos over a serial line whose replies
// (bytes, chunking and arrival times) come from the input, on a fake clock whose alarms run
// the lines' state machines.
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
#include "tests/support/reloj_falso.h"

namespace zunel {
namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

// One line: each request it is sent takes its reply from the input, split in chunks that
// arrive at times the input chooses; what arrives after the master stopped waiting is stale.
class LineaFuzz : public LineaSerie {
 public:
  LineaFuzz(FuzzedDataProvider& datos, prueba::RelojFalso& reloj) : datos_(datos), reloj_(reloj) {}

  bool Abrir(const std::string&, const std::string&) override { return abierta = true; }
  void Cerrar() override { abierta = false; }
  bool EstaAbierta() const override { return abierta; }
  size_t DescartarEntrada(std::vector<uint8_t>& descartados) override {
    const size_t n = entrada_.size();
    descartados.insert(descartados.end(), entrada_.begin(), entrada_.end());
    entrada_.clear();
    return n;
  }
  bool Escribir(std::span<const uint8_t> bytes) override {
    // With nothing come since, a request's whole window must pass before the next one.
    COMPROBAR(!enTransaccion_ || llegados_ > 0 || reloj_.ahora >= enviado_ + ventana_,
              "a request was sent inside the silent window of the last one");
    pedido.assign(bytes.begin(), bytes.end());
    COMPROBAR(pedido.size() >= 4, "a request of %zu bytes", pedido.size());
    auto crc = CrcModbus(std::span(pedido).first(pedido.size() - 2));
    COMPROBAR(crc[0] == pedido[pedido.size() - 2] && crc[1] == pedido.back(),
              "a request with a wrong CRC");
    ventana_ = pedido[1] == kFuncionEscribir ? MaestroModbus::kVentanaEscritura
                                             : MaestroModbus::kVentanaLectura;
    COMPROBAR(pedido[1] == funcionPermitida, "function %d sent where %d was asked for", pedido[1],
              funcionPermitida);
    enTransaccion_ = false;
    if (datos_.ConsumeBool()) return false;  // the driver refuses the bytes now and then
    enviado_ = reloj_.ahora;
    enTransaccion_ = true;
    llegados_ = 0;
    Programar();
    return true;
  }
  void LeerDisponible(std::vector<uint8_t>& destino) override {
    destino.insert(destino.end(), entrada_.begin(), entrada_.end());
    entrada_.clear();
  }
  void AlRecibir(std::function<void()> aviso) override { aviso_ = std::move(aviso); }
  ConfigSerie Config() const override { return config_; }

  bool abierta = false;
  uint8_t funcionPermitida = kFuncionLeer;
  std::vector<uint8_t> pedido;

 private:
  void Llegar(Reloj::Instante cuando, std::vector<uint8_t> bytes) {
    reloj_.Programar(cuando, [this, bytes = std::move(bytes)] {
      entrada_.insert(entrada_.end(), bytes.begin(), bytes.end());
      llegados_ += bytes.size();
      if (aviso_) aviso_();
    });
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
      Llegar(llegada, {r.begin() + hecho, r.begin() + hecho + n});
      hecho += n;
    }
  }

  FuzzedDataProvider& datos_;
  prueba::RelojFalso& reloj_;
  ConfigSerie config_{};
  std::vector<uint8_t> entrada_;
  std::function<void()> aviso_;
  Reloj::Instante enviado_{};
  milliseconds ventana_{0};
  size_t llegados_ = 0;  // bytes come since the last request
  bool enTransaccion_ = false;
};

uint16_t Palabra(const std::vector<uint8_t>& t, size_t i) {
  return static_cast<uint16_t>(t[i] << 8 | t[i + 1]);
}

}  // namespace
}  // namespace zunel

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t largo) {
  using namespace zunel;
  FuzzedDataProvider datos(bytes, largo);
  prueba::RelojFalso reloj;
  LineaFuzz linea0(datos, reloj), linea1(datos, reloj);
  prueba::InterfazFalsa ui;
  prueba::ProcesosFalsos procesos;
  ControlesAdquisicion controles;
  RegistroEventos registro(ui, reloj, controles.TextDebug, "/nonexistent/zunel.log");
  DiagnosticoLineas diagnostico(reloj, registro);
  Puertos puertos({&linea0, &linea1}, controles, ui, registro, procesos, "/nonexistent",
                  &diagnostico);
  puertos.Estado.AvisarCadaDesconexion = true;
  ui.alMostrar = [&] {
    puertos.Estado.YaAvisado = false;
    puertos.Estado.CuandoUltimoAviso.reset();
  };
  linea0.abierta = linea1.abierta = true;
  EstadoCiclo estado;
  estado.ValorFalsoDesde = 30000;
  MaestroModbus maestro(puertos, reloj, estado, diagnostico);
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
      std::optional<int32_t> valor;
      lector.LeerPunto(direccion, tipo, cantidad, [&](int32_t v) { valor = v; });
      COMPROBAR(reloj.CorrerHasta([&] { return valor.has_value(); }, std::chrono::minutes(1)),
                "a point reading that never ended");
      COMPROBAR(*valor == kSinLectura || (*valor >= -30000 && *valor <= 30000), "value %d", *valor);
      continue;
    }
    // A value taken from the write-back queue.
    const int32_t registro = datos.ConsumeIntegralInRange<int32_t>(-1, 65536);
    const int16_t valor = datos.ConsumeIntegral<int16_t>();
    for (LineaFuzz* l : {&linea0, &linea1}) {
      l->pedido.clear();
      l->funcionPermitida = kFuncionEscribir;
    }
    std::optional<int32_t> eco;
    maestro.Escribir(direccion, registro, 1, valor, [&](int32_t e) { eco = e; });
    COMPROBAR(reloj.CorrerHasta([&] { return eco.has_value(); }, std::chrono::minutes(1)),
              "a write that never ended");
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
