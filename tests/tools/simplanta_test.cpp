// simplanta's slaves over real ptys, seen from a master written with plain POSIX calls.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <thread>

#include "tests/support/carpeta_temporal.h"
#include "tests/support/tramas_prueba.h"
#include "tests/tools/lanzar_programa.h"
#include "tools/simplanta/configuracion.h"
#include "tools/simplanta/planta.h"
#include "tools/simplanta/simulador.h"

namespace simplanta {
namespace {

using namespace std::chrono_literals;
using zunel::prueba::Bytes;
using zunel::prueba::ConCrc;
using zunel::prueba::operator+;
using Reloj = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The length stops before the terminating NUL, so only the text itself goes on the line.
Bytes Texto(const char* s) {
  return Bytes(s, s + std::char_traits<char>::length(s));
}

// One arrival time is kept per byte, so both vectors have the same length. Bytes taken by one read
// share a time.
struct Recibido {
  Bytes bytes;
  std::vector<Reloj::time_point> llegadas;
};

// The master's end of a line: the slave device, opened and made raw as a master program does.
class Puerto {
 public:
  // O_NOCTTY keeps the pty from becoming the test's controlling terminal. Raw mode matters because
  // frames are binary: a cooked terminal would hold input back until a newline, echo it and
  // translate or act on some byte values. A failed open leaves fd_ negative, the settings calls
  // then do nothing, and the caller finds out through Abierto().
  explicit Puerto(const std::string& ruta) : fd_(open(ruta.c_str(), O_RDWR | O_NOCTTY)) {
    termios modo{};
    tcgetattr(fd_, &modo);
    cfmakeraw(&modo);
    tcsetattr(fd_, TCSANOW, &modo);
  }
  ~Puerto() {
    if (fd_ >= 0) close(fd_);
  }
  bool Abierto() const { return fd_ >= 0; }
  // The other end has gone, as when an adapter is pulled out.
  bool Colgado() const {
    // The zero timeout makes this a look at the present state, with no wait. poll reports POLLHUP
    // and POLLERR even though only POLLIN is asked for.
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR)) != 0;
  }

  // It returns void because ASSERT_EQ needs that. A short write is recorded as a fatal failure,
  // but only this method is left: the caller carries on.
  void Enviar(const Bytes& bytes) {
    ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // What arrives until the line stays quiet for `silencio`, the first byte awaited `primero`.
  Recibido Recibir(milliseconds primero = 60ms, milliseconds silencio = 15ms) {
    Recibido r;
    auto plazo = Reloj::now() + primero;
    for (;;) {
      // Rounding up keeps a remainder such as 0.4 ms from becoming 0 and ending the wait early.
      const auto resta = std::chrono::ceil<milliseconds>(plazo - Reloj::now()).count();
      pollfd p{fd_, POLLIN, 0};
      // The test on `resta` comes first because poll takes a negative timeout as a wait without
      // end.
      if (resta <= 0 || poll(&p, 1, static_cast<int>(resta)) <= 0) break;
      uint8_t bytes[256];
      const ssize_t n = read(fd_, bytes, sizeof bytes);
      if (n <= 0) break;
      const auto ahora = Reloj::now();
      r.bytes.insert(r.bytes.end(), bytes, bytes + n);
      r.llegadas.insert(r.llegadas.end(), n, ahora);
      plazo = ahora + silencio;
    }
    return r;
  }

  // The default wait suits prompt replies. For a delayed one, pass a longer `primero`, or the
  // reply will be left in the line for the next call to pick up.
  Bytes Transaccion(const Bytes& pedido, milliseconds primero = 60ms) {
    Enviar(pedido);
    return Recibir(primero).bytes;
  }

 private:
  int fd_;
};

class SimplantaEnLinea : public ::testing::Test {
 protected:
  void SetUp() override {
    // Slave 5 answers 215, which is 0xD7 in the replies, at register 256, and 2 at register 257.
    planta.AgregarAnalogico(0, 5, 215, 2);
    planta.AgregarDigital(0, 6, 1);
    planta.AgregarControlador(0, 7, 50, 20);
    planta.AgregarAnalogico(1, 8, 99);
    // A fatal failure here makes the test framework skip the test body, so the tests can use both
    // ports without checking them again.
    ASSERT_TRUE(simulador.Iniciar({{115200, 0us, ""}, {115200, 0us, ""}})) << simulador.Error();
    linea0 = std::make_unique<Puerto>(simulador.RutaEsclava(0));
    linea1 = std::make_unique<Puerto>(simulador.RutaEsclava(1));
    ASSERT_TRUE(linea0->Abierto() && linea1->Abierto());
  }

  // The order of these members matters: the simulator is built from the plant, so the plant comes
  // first. Destruction runs backwards, closing the ports before the simulator goes, and the plant
  // last.
  Planta planta;
  Simulador simulador{planta};
  std::unique_ptr<Puerto> linea0, linea1;
};

// The cases share one plant and run in order, so some depend on an earlier one: 42 is written to
// register 769 of slave 7 and the next case reads it back. Take care when moving or removing a
// write.
TEST_F(SimplantaEnLinea, AnswersAsAModbusSlave) {
  struct Caso {
    const char* nombre;
    Bytes pedido, respuesta;  // without their CRC; no reply when empty
    bool crcMalo = false;
  } casos[] = {
      {"reads one register", {5, 3, 1, 0, 0, 1}, {5, 3, 2, 0, 0xD7}},
      {"reads a run of registers", {5, 3, 1, 0, 0, 2}, {5, 3, 4, 0, 0xD7, 0, 2}},
      {"a missing register", {5, 3, 5, 0, 0, 1}, {5, 0x83, 2}},
      {"a run that reaches a missing register", {5, 3, 1, 1, 0, 2}, {5, 0x83, 2}},
      {"a count of zero", {5, 3, 1, 0, 0, 0}, {5, 0x83, 3}},
      {"another function", {5, 4, 1, 0, 0, 1}, {5, 0x84, 1}},
      {"a bad CRC gets no reply", {5, 3, 1, 0, 0, 1}, {}, true},
      {"the digital state", {6, 3, 5, 0, 0, 1}, {6, 3, 2, 0, 1}},
      {"the set point", {7, 3, 3, 0x6C, 0, 1}, {7, 3, 2, 0, 20}},
      {"a write echoes its header", {7, 16, 3, 1, 0, 1, 2, 0, 42}, {7, 16, 3, 1, 0, 1}},
      {"and reads back", {7, 3, 3, 1, 0, 1}, {7, 3, 2, 0, 42}},
      {"a negative set point", {7, 16, 3, 0x6C, 0, 1, 2, 0xFF, 0xFF}, {7, 16, 3, 0x6C, 0, 1}},
      {"reads back as its bits", {7, 3, 3, 0x6C, 0, 1}, {7, 3, 2, 0xFF, 0xFF}},
      {"the temperature is not writable", {7, 16, 1, 0, 0, 1, 2, 0, 1}, {7, 0x90, 2}},
      {"nor is an analog module", {5, 16, 1, 0, 0, 1, 2, 0, 1}, {5, 0x90, 2}},
      {"nor an unknown register", {7, 16, 3, 0x84, 0, 1, 2, 0, 1}, {7, 0x90, 2}},
      {"a byte count that does not match", {7, 16, 3, 1, 0, 1, 4, 0, 1, 0, 2}, {7, 0x90, 3}},
      {"an absent slave is silent", {9, 3, 1, 0, 0, 1}, {}},
      {"so is a slave of the other line", {8, 3, 1, 0, 0, 1}, {}},
  };
  // Requests refused with an exception count as well as those served; those with a bad CRC do not.
  // With the present table this reaches 7.
  int pedidosA5 = 0;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Bytes pedido = ConCrc(c.pedido);
    // Changing one bit of the last byte is enough to make the CRC wrong while the rest of the
    // request stays valid.
    if (c.crcMalo) pedido.back() ^= 0x01;
    pedidosA5 += c.pedido[0] == 5 && !c.crcMalo;
    // An empty reply is compared as no bytes at all, without going through ConCrc, which is there
    // to add a CRC to a real frame.
    EXPECT_EQ(linea0->Transaccion(pedido), c.respuesta.empty() ? Bytes{} : ConCrc(c.respuesta));
  }
  // Register 769 is 3 * 256 + 1, the address bytes 3, 1 of the write. The plant must hold what
  // came over the line, not just echo it.
  EXPECT_EQ(planta.Registro(0, 7, 769), 42);
  // The bytes 0xFF, 0xFF are a signed 16-bit value, so the plant gives -1.
  EXPECT_EQ(planta.Registro(0, 7, kRegistroConsigna), -1);
  EXPECT_EQ(planta.Pedidos(0, 5), pedidosA5);
  EXPECT_EQ(linea1->Transaccion(ConCrc({8, 3, 1, 0, 0, 1})), ConCrc({8, 3, 2, 0, 99}));
}

// Each case checks both sides: the bytes the master gets back, and the frames the plant recorded.
// Stray bytes, damaged frames and dropped halves must not show up among the latter.
TEST_F(SimplantaEnLinea, FindsFramesInWhateverArrives) {
  const Bytes lectura = ConCrc({5, 3, 1, 0, 0, 1}), respuesta = ConCrc({5, 3, 2, 0, 0xD7});
  const Bytes escritura = ConCrc({7, 16, 3, 1, 0, 1, 2, 0, 9}), eco = ConCrc({7, 16, 3, 1, 0, 1});
  // The length of this request cannot be told from its function code, so only a silence ends it.
  // The slave then refuses it with 0x2B + 0x80 = 0xAB and code 1.
  const Bytes otraFuncion = ConCrc({5, 0x2B, 0x0E, 1, 0});
  Bytes crcMalo = lectura;
  // The request is six bytes and a two-byte CRC, so index 7 is the last CRC byte.
  crcMalo[7] ^= 0x40;
  // The cut after four bytes leaves neither half a whole request.
  const Bytes mitad(lectura.begin(), lectura.begin() + 4),
      resto(lectura.begin() + 4, lectura.end());
  struct Caso {
    const char* nombre;
    std::vector<Bytes> envios;  // separate writes, `pausa` apart
    // The pauses lie on either side of the silence that ends a frame: 1 ms must still join two
    // halves, while 20 ms must separate them. Changing the simulator's silence limit may call for
    // new values here.
    milliseconds pausa;
    std::vector<Bytes> tramas;  // the frames the slaves see
    Bytes respuestas;
  } casos[] = {
      {"a modem hang-up in front", {Texto("ATH\r\n") + lectura}, 0ms, {lectura}, respuesta},
      {"a hang-up, quiet, then a request", {Texto("ATH\r\n"), lectura}, 20ms, {lectura}, respuesta},
      {"a stray byte in front", {Bytes{0xFF} + lectura}, 0ms, {lectura}, respuesta},
      {"a bad CRC, then a good frame", {crcMalo + lectura}, 0ms, {lectura}, respuesta},
      {"a request in two writes", {mitad, resto}, 1ms, {lectura}, respuesta},
      {"half a request dropped at the silence", {mitad, lectura}, 20ms, {lectura}, respuesta},
      {"two requests at once", {lectura + escritura}, 0ms, {lectura, escritura}, respuesta + eco},
      {"a function of no fixed length ends at the silence",
       {otraFuncion},
       0ms,
       {otraFuncion},
       ConCrc({5, 0xAB, 1})},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The record of frames grows across cases, so it is emptied before anything is sent.
    planta.OlvidarTramas();
    for (size_t i = 0; i < c.envios.size(); ++i) {
      // The pause goes between writes only; a case with one write never sleeps.
      if (i > 0) std::this_thread::sleep_for(c.pausa);
      linea0->Enviar(c.envios[i]);
    }
    // Reading until the line is quiet gathers both replies when one write carried two requests, in
    // the order the requests were sent.
    EXPECT_EQ(linea0->Recibir().bytes, c.respuestas);
    EXPECT_EQ(planta.Tramas(0), c.tramas);
  }
}

// Every case sends the same kind of one-register read to slave 5 and changes only the fault, so
// any difference from `buena` is the fault's doing.
TEST_F(SimplantaEnLinea, MisbehavesAsAsked) {
  const Bytes buena = ConCrc({5, 3, 2, 0, 0xD7});
  Bytes crcMalo = buena;
  // The bad-CRC fault is expected to alter the last byte by exactly this XOR, since the whole
  // reply is compared.
  crcMalo.back() ^= 0x5A;
  struct Caso {
    const char* nombre;
    Falla falla;
    // 0 reads the value at 256 and 1 the status at 257. Status 3 needs both: it replaces the
    // status with 3 but must leave 215 in the value.
    uint8_t registro;       // low byte of 256 + n
    // These include the CRC, unlike a bare frame, because some faults damage it or put bytes
    // before it. The out-of-range reply carries 0x7531, which is 30001.
    Bytes respuesta;        // as it arrives; none when empty
    milliseconds demora{};  // the reply starts no earlier
  } casos[] = {
      {"none", Falla::Ninguna, 0, buena},
      {"silent", Falla::Silencio, 0, {}},
      {"late", Falla::Tarde, 0, buena, kDemoraTarde},
      {"slow", Falla::Lenta, 0, buena, kDemoraLenta},
      {"exception", Falla::Excepcion, 0, ConCrc({5, 0x83, 4})},
      {"wrong address", Falla::OtraDireccion, 0, ConCrc({6, 3, 2, 0, 0xD7})},
      {"status 3", Falla::Estado3, 1, ConCrc({5, 3, 2, 0, 3})},
      {"status 3 leaves the value alone", Falla::Estado3, 0, buena},
      {"out of range", Falla::FueraDeRango, 0, ConCrc({5, 3, 2, 0x75, 0x31})},
      {"bad CRC", Falla::CrcMalo, 0, crcMalo},
      {"bad count", Falla::CuentaMala, 0, ConCrc({5, 3, 4, 0, 0xD7, 0, 0})},
      {"noise before", Falla::RuidoAntes, 0, Bytes(kRuido.begin(), kRuido.end()) + buena},
      {"garbage", Falla::Basura, 0, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // With no count given the fault stays on, until the next case sets another in its place.
    planta.FijarFalla(0, 5, c.falla);
    const auto antes = Reloj::now();
    linea0->Enviar(ConCrc({5, 3, 1, c.registro, 0, 1}));
    // The wait has to exceed both kDemoraTarde and kDemoraLenta, or a delayed reply would be taken
    // for silence. The silent case uses all of it.
    const Recibido r = linea0->Recibir(600ms);
    // The content of garbage is not fixed, so only its shape is checked: as long as a good reply,
    // 5 bytes and 2 of CRC, but not starting with the slave's address.
    if (c.falla == Falla::Basura) {
      ASSERT_EQ(r.bytes.size(), 7u);
      EXPECT_NE(r.bytes[0], 5);
      continue;
    }
    EXPECT_EQ(r.bytes, c.respuesta);
    // The sleep never ends early, so this bound is safe.
    if (!r.llegadas.empty()) {
      EXPECT_GE(r.llegadas.front() - antes, c.demora);
    }
  }
}

// The plant is asked directly, with no pty or simulator between, so the delay is compared exactly
// as a value instead of being measured.
TEST(SimplantaFallas, EachKindHasItsName) {
  const Bytes pedido = ConCrc({5, 3, 1, 0, 0, 1});
  const Bytes buena = ConCrc({5, 3, 2, 0, 0xD7});
  struct Caso {
    const char* nombre;
    Bytes respuesta;
    milliseconds demora{};
  } casos[] = {
      {"none", buena},
      {"late", buena, kDemoraTarde},
      {"slow", buena, kDemoraLenta},
      {"exception", ConCrc({5, 0x83, 4})},
      {"bad-count", ConCrc({5, 3, 4, 0, 0xD7, 0, 0})},
      {"noise-before", Bytes{0xFF, 0x00, 0xFF} + buena},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new plant for each name keeps one fault from reaching the next case.
    Planta planta;
    Configuracion config;
    std::string error;
    ASSERT_TRUE(AplicarDeclaracion("analog", "0:5=215", planta, config, error)) << error;
    ASSERT_TRUE(AplicarDeclaracion("fault", std::string("0:5:") + c.nombre, planta, config, error))
        << error;
    const auto r = planta.Atender(0, pedido);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->bytes, c.respuesta);
    EXPECT_EQ(r->demora, c.demora);
  }
  // A damaged CRC is all that bad-crc changes.
  Planta planta;
  Configuracion config;
  std::string error;
  ASSERT_TRUE(AplicarDeclaracion("analog", "0:5=215", planta, config, error));
  ASSERT_TRUE(AplicarDeclaracion("fault", "0:5:bad-crc", planta, config, error));
  const auto r = planta.Atender(0, pedido);
  ASSERT_TRUE(r.has_value());
  // The sizes must agree before std::equal runs, because it reads as many bytes from the reply as
  // it takes from `buena`.
  ASSERT_EQ(r->bytes.size(), buena.size());
  EXPECT_TRUE(std::equal(buena.begin(), buena.end() - 1, r->bytes.begin()));
  EXPECT_NE(r->bytes.back(), buena.back());
}

TEST(SimplantaReconectar, AReplugGivesANewDeviceUnderTheSameLink) {
  zunel::prueba::CarpetaTemporal carpeta;
  const std::string enlace = (carpeta / "com2").string();
  Planta planta;
  planta.AgregarAnalogico(1, 8, 99);
  Simulador simulador(planta);
  ASSERT_TRUE(simulador.Iniciar({{115200, 0us, ""}, {115200, 0us, enlace}})) << simulador.Error();
  // The device paths are kept from before the replug, to tell afterwards which line got a new one.
  const std::string antes0 = simulador.RutaEsclava(0), antes1 = simulador.RutaEsclava(1);
  const Bytes pedido = ConCrc({8, 3, 1, 0, 0, 1}), respuesta = ConCrc({8, 3, 2, 0, 99});
  // This port is held open across the replug, so that the hang-up can be seen from the side of a
  // master still using the old device.
  Puerto viejo(enlace);
  ASSERT_TRUE(viejo.Abierto());
  EXPECT_EQ(viejo.Transaccion(pedido), respuesta);

  ASSERT_TRUE(simulador.Reconectar(1)) << simulador.Error();
  EXPECT_EQ(simulador.RutaEsclava(0), antes0);  // the other line is left alone
  EXPECT_EQ(std::filesystem::read_symlink(enlace).string(), simulador.RutaEsclava(1));
  EXPECT_NE(simulador.RutaEsclava(1), antes1);
  EXPECT_TRUE(viejo.Colgado());
  Puerto nuevo(enlace);
  ASSERT_TRUE(nuevo.Abierto());
  EXPECT_EQ(nuevo.Transaccion(pedido), respuesta);
  EXPECT_FALSE(simulador.Reconectar(2));
}

TEST_F(SimplantaEnLinea, ALimitedFaultClearsItself) {
  planta.FijarFalla(0, 5, Falla::Silencio, 2);
  const Bytes lectura = ConCrc({5, 3, 1, 0, 0, 1});
  // The count of 2 is used up by these two unanswered reads, and the third read gets the normal
  // value.
  for (int i = 0; i < 2; ++i) EXPECT_EQ(linea0->Transaccion(lectura), Bytes{}) << i;
  EXPECT_EQ(linea0->Transaccion(lectura), ConCrc({5, 3, 2, 0, 0xD7}));
  // Requests to other slaves do not use up the count.
  planta.FijarFalla(0, 5, Falla::Excepcion, 1);
  // Slave 6 answers normally here, and the exception is still waiting for slave 5 on the next
  // read.
  EXPECT_EQ(linea0->Transaccion(ConCrc({6, 3, 5, 0, 0, 1})), ConCrc({6, 3, 2, 0, 1}));
  EXPECT_EQ(linea0->Transaccion(lectura), ConCrc({5, 0x83, 4}));
  EXPECT_EQ(linea0->Transaccion(lectura), ConCrc({5, 3, 2, 0, 0xD7}));
  // Three reads under the first fault and two under the second make 5: requests that got silence
  // or an exception are counted too.
  EXPECT_EQ(planta.Pedidos(0, 5), 5);
  EXPECT_EQ(planta.Pedidos(0, 6), 1);
}

// The plant takes its time from `ahora`, captured by reference, so adding to that variable moves
// the process forward with no sleeping and no dependence on machine load.
TEST(SimplantaControlador, TemperatureFollowsTheSetPoint) {
  Reloj::time_point ahora{};
  Planta planta([&] { return ahora; });
  planta.AgregarControlador(0, 7, 50, 20);
  struct Paso {
    const char* nombre;
    milliseconds avance;
    // Empty means nothing is written in that step. A set point of 80 written again must not lose
    // progress: 0.4 s brings 20 to 20.4, read as 20, and another 0.4 s to 20.8, read as 21.
    // Dropping the fraction at the rewrite would give 20.
    std::optional<int16_t> consigna, temperatura;  // written before reading
    int16_t leida;
  } pasos[] = {
      {"at the start", 0ms, {}, {}, 50},
      {"down a tenth a second", 10s, {}, {}, 40},
      {"stops at the set point", 25s, {}, {}, 20},
      {"a new set point starts from where it is", 400ms, 80, {}, 20},
      {"fractions survive a rewrite", 400ms, 80, {}, 20},
      {"and add up", 400ms, {}, {}, 21},
      {"a temperature set by hand", 0ms, {}, 100, 100},
      {"moves from there", 3s, {}, {}, 97},
  };
  for (const auto& p : pasos) {
    SCOPED_TRACE(p.nombre);
    // Time advances before the writes, so the elapsed interval runs under the old set point. That
    // is why the first write of 80 after 400 ms still reads 20.
    ahora += p.avance;
    if (p.consigna) planta.FijarRegistro(0, 7, kRegistroConsigna, *p.consigna);
    if (p.temperatura) planta.FijarRegistro(0, 7, kRegistroValor, *p.temperatura);
    EXPECT_EQ(planta.Registro(0, 7, kRegistroValor), p.leida);
  }
}

// Unlike the controller test this one measures real time, at two speeds, so that a fixed delay
// could not pass for pacing.
TEST(SimplantaRitmo, RepliesArriveAtTheLinesSpeed) {
  for (int baudios : {9600, 19200}) {
    SCOPED_TRACE(baudios);
    Planta planta;
    // Twenty registers make the reply long enough to time: 3 bytes of header, 40 of data and 2 of
    // CRC are the 45 expected below.
    for (uint16_t r = 0; r < 20; ++r) planta.FijarRegistro(0, 1, r, static_cast<int16_t>(r));
    Simulador simulador(planta);
    ASSERT_TRUE(simulador.Iniciar({{baudios, 5000us, ""}})) << simulador.Error();
    Puerto puerto(simulador.RutaEsclava(0));
    const auto antes = Reloj::now();
    puerto.Enviar(ConCrc({1, 3, 0, 0, 0, 20}));
    const Recibido r = puerto.Recibir(500ms);
    ASSERT_EQ(r.bytes.size(), 45u);

    // A byte takes ten bit times on the line, about 1.04 ms at 9600 baud and 0.52 ms at 19200.
    const double caracter = 10.0 / baudios * 1000;  // ms
    // The sum is 8 request bytes, 3.5 characters of silence that end the request, 45 reply bytes
    // and the 5 ms given to Iniciar. At 9600 baud that is 56.5 * 1.04 + 5, about 63.9 ms.
    const double esperado = (8 + 3.5 + 45) * caracter + 5;
    const double total =
        std::chrono::duration<double, std::milli>(r.llegadas.back() - antes).count();
    // Between 45 bytes there are 44 gaps, hence the divisor.
    const double porByte =
        std::chrono::duration<double, std::milli>(r.llegadas.back() - r.llegadas.front()).count() /
        44;
    std::printf(
        "%6d baud: reply complete after %.2f ms (line %.2f ms), %.3f ms a byte (line %.3f)\n",
        baudios, total, esperado, porByte, caracter);
    // Loose: the pacing cannot run early, and bytes must not come in one burst.
    EXPECT_GT(total, 0.95 * esperado);
    // The wide upper margin leaves room for a busy machine delaying either side.
    EXPECT_LT(total, esperado + 250);
    EXPECT_GT(porByte, 0.5 * caracter);
  }
}

TEST_F(SimplantaEnLinea, ASingleRegisterSlaveRefusesRuns) {
  planta.SoloUnRegistro(0, 5);
  // Both registers exist, as the single reads that follow show, so code 2 here comes from the
  // length of the run alone.
  EXPECT_EQ(linea0->Transaccion(ConCrc({5, 3, 1, 0, 0, 2})), ConCrc({5, 0x83, 2}));
  EXPECT_EQ(linea0->Transaccion(ConCrc({5, 3, 1, 0, 0, 1})), ConCrc({5, 3, 2, 0, 0xD7}));
  EXPECT_EQ(linea0->Transaccion(ConCrc({5, 3, 1, 1, 0, 1})), ConCrc({5, 3, 2, 0, 2}));
  // Only that slave: its neighbour on the other line serves runs.
  planta.AgregarAnalogico(1, 5, 77, 1);
  // This slave has the same address, 5, so the restriction must be kept by line and address
  // together.
  EXPECT_EQ(linea1->Transaccion(ConCrc({5, 3, 1, 0, 0, 2})), ConCrc({5, 3, 4, 0, 77, 0, 1}));
  planta.SoloUnRegistro(0, 5, false);
  EXPECT_EQ(linea0->Transaccion(ConCrc({5, 3, 1, 0, 0, 2})), ConCrc({5, 3, 4, 0, 0xD7, 0, 2}));
}

// A master that closes its device leaves nothing behind for the next one that opens it: not a
// reply that came while nobody read, nor the rest of one that was on its way.
TEST(SimplantaCierre, UnreadRepliesGoWithTheMasterThatClosed) {
  Planta planta;
  planta.AgregarAnalogico(0, 5, 215);
  Simulador simulador(planta);
  ASSERT_TRUE(simulador.Iniciar({{9600, 0us, ""}})) << simulador.Error();
  const Bytes pedido = ConCrc({5, 3, 1, 0, 0, 1}), respuesta = ConCrc({5, 3, 2, 0, 0xD7});
  struct Caso {
    const char* nombre;
    Falla falla;
    // At 9600 baud the request, the silence and a 7-byte reply need about 19 ms, so 60 ms leaves
    // the whole reply waiting unread. 10 ms covers the request, about 8.3 ms, but ends before the
    // late reply is through.
    milliseconds antesDeCerrar;
  } casos[] = {
      {"a whole reply left unread", Falla::Ninguna, 60ms},
      {"a reply cut off on its way", Falla::Tarde, 10ms},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The count of 1 limits the fault to the first master's request, so the second master's own
    // request is answered normally.
    planta.FijarFalla(0, 5, c.falla, 1);
    {
      Puerto primero(simulador.RutaEsclava(0));
      ASSERT_TRUE(primero.Abierto());
      primero.Enviar(pedido);
      std::this_thread::sleep_for(c.antesDeCerrar);
    }
    // simplanta hears of the close a moment later: the next master comes no sooner.
    std::this_thread::sleep_for(20ms);
    Puerto siguiente(simulador.RutaEsclava(0));
    ASSERT_TRUE(siguiente.Abierto());
    // Listening for longer than the late delay gives a leftover reply time to appear; a shorter
    // wait could pass merely because it had not come yet.
    EXPECT_EQ(siguiente.Recibir(kDemoraTarde + 100ms).bytes, Bytes{});
    EXPECT_EQ(siguiente.Transaccion(pedido), respuesta);
  }
}

TEST(SimplantaConfiguracion, RejectsWhatItCannotRead) {
  // Several of these sit just outside a range: 248 is above the highest Modbus slave address, 247,
  // 40000 does not fit a signed 16-bit value, and 70000 is no 16-bit register. Others have too
  // many or too few fields, a unit after the number, or an unknown word.
  const char* malas[] = {
      "analog 0",
      "analog 8:5",
      "analog 0:248",
      "analog 0:5=40000",
      "digital 0:5=1,2",
      "controller 0:7=1,2,3",
      "register 0:7:70000=1",
      "fault 0:5",
      "fault 0:5:sleepy",
      "fault 0:5:silent:0",
      "single-register 0:5=1",
      "baud 0",
      "baud 8:9600",
      "turnaround -1",
      "turnaround 5ms",
      "lines 9",
      "line0",
      "frobnicate 0:1",
      "config other.conf",
  };
  zunel::prueba::CarpetaTemporal carpeta;
  for (const char* mala : malas) {
    SCOPED_TRACE(mala);
    carpeta.Escribir("planta.conf", std::string("# a comment\n\n") + mala + "\n");
    Planta planta;
    Configuracion config;
    std::string error;
    EXPECT_FALSE(LeerArchivo((carpeta / "planta.conf").string(), planta, config, error));
    EXPECT_NE(error.find("planta.conf:3: "), std::string::npos) << error;
  }
}

// The built program, as a benchmark or a demo starts it.
TEST(SimplantaPrograma, ServesThePlantOfItsConfigFile) {
  zunel::prueba::CarpetaTemporal carpeta;
  carpeta.Escribir("planta.conf",
                   "# a plant for the test\n"
                   "baud 38400\n"
                   "turnaround 0.5\n"
                   "analog 0 1 101        # fields may be blanks\n"
                   "analog 0:2=-7,2\n"
                   "fault 0:2:exception:1\n"
                   "single-register 0:3\n");
  const std::string enlace = (carpeta / "com1").string();
  // Options are given in both forms, with the value as the next argument and after an equals sign.
  // Slave 3 gets its digital state here and its single-register rule from the file, so the two
  // sources must combine.
  const auto programa = zunel::prueba::LanzarConSalida({SIMPLANTA_PROGRAMA, "--config",
                                                        (carpeta / "planta.conf").string(),
                                                        "--line0", enlace, "--digital=0:3=1"});
  // The test has to stop without a real child: kill with 0 or -1 would signal whole groups of
  // processes, the test among them.
  ASSERT_GT(programa.pid, 0);
  const pid_t pid = programa.pid;

  // Waiting for this line also tells the test that the program is ready; the link is looked at
  // only afterwards.
  const std::string salida = zunel::prueba::LineasDe(programa.salida, 1);
  ASSERT_EQ(salida.rfind("line 0: /dev/", 0), 0u) << salida;
  const std::string ruta = salida.substr(8, salida.find('\n') - 8);
  EXPECT_EQ(std::filesystem::read_symlink(enlace).string(), ruta);
  {
    Puerto puerto(enlace);
    ASSERT_TRUE(puerto.Abierto());
    EXPECT_EQ(puerto.Transaccion(ConCrc({1, 3, 1, 0, 0, 1})), ConCrc({1, 3, 2, 0, 101}));
    // The file's fault has a count of 1 and is spent on this read. The next one gets the values:
    // 0xFFF9 is -7 as a signed 16-bit number, followed by 2.
    EXPECT_EQ(puerto.Transaccion(ConCrc({2, 3, 1, 0, 0, 1})), ConCrc({2, 0x83, 4}));
    EXPECT_EQ(puerto.Transaccion(ConCrc({2, 3, 1, 0, 0, 2})), ConCrc({2, 3, 4, 0xFF, 0xF9, 0, 2}));
    EXPECT_EQ(puerto.Transaccion(ConCrc({3, 3, 5, 0, 0, 1})), ConCrc({3, 3, 2, 0, 1}));
    EXPECT_EQ(puerto.Transaccion(ConCrc({3, 3, 5, 0, 0, 2})), ConCrc({3, 0x83, 2}));
  }
  // SIGUSR1 replugs line 0: a new device under the same link, announced as at the start.
  kill(pid, SIGUSR1);
  // The signal is handled in another process, so reading the new announcement is what keeps the
  // link check from running too early.
  const std::string otra = zunel::prueba::LineasDe(programa.salida, 1);
  ASSERT_EQ(otra.rfind("line 0: /dev/", 0), 0u) << otra;
  EXPECT_EQ(std::filesystem::read_symlink(enlace).string(), otra.substr(8, otra.find('\n') - 8));
  {
    Puerto puerto(enlace);
    ASSERT_TRUE(puerto.Abierto());
    EXPECT_EQ(puerto.Transaccion(ConCrc({1, 3, 1, 0, 0, 1})), ConCrc({1, 3, 2, 0, 101}));
  }
  kill(pid, SIGTERM);
  int estado = 0;
  // The exit must be complete before the last check, because the program removes its link on the
  // way out.
  ASSERT_EQ(waitpid(pid, &estado, 0), pid);
  close(programa.salida);
  // A normal exit with status 0 shows that the program handled SIGTERM; dying from the signal
  // would make WIFEXITED false.
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
  EXPECT_FALSE(std::filesystem::is_symlink(enlace));
}

}  // namespace
}  // namespace simplanta
