// simplanta's lines served over TCP, as a gateway in front of the serial line, seen from a
// client written with plain sockets.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "tests/support/tramas_prueba.h"
#include "tests/tools/lanzar_programa.h"
#include "tools/simplanta/configuracion.h"
#include "tools/simplanta/pasarela.h"
#include "tools/simplanta/planta.h"
#include "tools/simplanta/simulador.h"

namespace simplanta {
namespace {

using namespace std::chrono_literals;
using zunel::prueba::Bytes;
using zunel::prueba::ConCrc;
using zunel::prueba::operator+;
using Reloj = std::chrono::steady_clock;

// Long enough for a loaded machine; only a fault ever waits this long.
constexpr auto kPlazo = 5s;

// Builds a Modbus TCP frame: transaction id, protocol id zero, then a length that counts the unit
// id and the PDU but not the six bytes before them. Mbap(0x0102, {5, 3, 1, 0, 0, 1}) gives 01 02
// 00 00 00 06 and then those six bytes, 12 in all. There is no CRC.
Bytes Mbap(uint16_t transaccion, const Bytes& unidadYPdu) {
  const auto largo = static_cast<uint16_t>(unidadYPdu.size());
  return Bytes{static_cast<uint8_t>(transaccion >> 8), static_cast<uint8_t>(transaccion), 0, 0,
               static_cast<uint8_t>(largo >> 8),       static_cast<uint8_t>(largo)} +
         unidadYPdu;
}

// Rewrites just the length field, bytes 4 and 5, so the header disagrees with the bytes that
// really follow. The frame must already hold a full MBAP header.
Bytes ConLargo(Bytes trama, int largo) {
  trama[4] = static_cast<uint8_t>(largo >> 8);
  trama[5] = static_cast<uint8_t>(largo);
  return trama;
}

// The master's end: one TCP connection to 127.0.0.1.
class Cliente {
 public:
  explicit Cliente(int puerto) : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in dir{};
    dir.sin_family = AF_INET;
    dir.sin_port = htons(static_cast<uint16_t>(puerto));
    dir.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&dir), sizeof dir) != 0) {
      // Saved before close, which may overwrite errno; the refusal test compares this value with
      // ECONNREFUSED.
      error_ = errno;
      close(fd_);
      fd_ = -1;
    }
  }
  ~Cliente() {
    if (fd_ >= 0) close(fd_);
  }
  bool Conectado() const { return fd_ >= 0; }
  int Error() const { return error_; }

  // MSG_NOSIGNAL turns a send to a closed peer into an error that the assertion reports, instead
  // of a SIGPIPE that would kill the whole test program. A failed ASSERT returns from this method
  // alone; the calling test goes on.
  void Enviar(const Bytes& bytes) {
    ASSERT_EQ(send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }

  // Reads until `n` bytes have come, the server has closed or the time is up.
  Bytes Recibir(size_t n) {
    // What Leer appends is not trimmed to `n`, so surplus bytes that come in the same read stay in
    // the result and make an exact comparison fail.
    Bytes r;
    const auto plazo = Reloj::now() + kPlazo;
    while (r.size() < n && !cerrado_) Leer(r, plazo);
    return r;
  }
  // What comes until the server closes the connection; nullopt when it never does.
  std::optional<Bytes> HastaElCierre() {
    // An empty result and nullopt mean different things: Bytes{} is a connection closed without
    // another byte, nullopt one still open at the deadline. The loop needs no body because Leer
    // does the appending.
    Bytes r;
    const auto plazo = Reloj::now() + kPlazo;
    while (!cerrado_ && Leer(r, plazo)) {
    }
    if (!cerrado_) return std::nullopt;
    return r;
  }

  // Waits until the server's end has every byte sent (acknowledged: nothing left to send).
  bool Entregado() {
    const auto plazo = Reloj::now() + kPlazo;
    // SIOCOUTQ gives the bytes still in the send queue, unacknowledged ones included. The yield
    // between two looks gives the server's threads a chance to run.
    for (int pendientes = 1; Reloj::now() < plazo; std::this_thread::yield()) {
      if (ioctl(fd_, SIOCOUTQ, &pendientes) != 0) return false;
      if (pendientes == 0) return true;
    }
    return false;
  }

  // `largoRespuesta` is the size of the whole reply with its framing: a two-register read over
  // Modbus TCP takes 6 header bytes and 7 of unit id and PDU, 13 in all.
  Bytes Transaccion(const Bytes& pedido, size_t largoRespuesta) {
    Enviar(pedido);
    return Recibir(largoRespuesta);
  }

 private:
  bool Leer(Bytes& r, Reloj::time_point plazo) {
    // Rounded up, because poll counts whole milliseconds: with 0.4 ms left, truncation would give
    // 0 and end the wait before its deadline, while ceil gives 1.
    const auto resta = std::chrono::ceil<std::chrono::milliseconds>(plazo - Reloj::now()).count();
    pollfd p{fd_, POLLIN, 0};
    if (resta <= 0 || poll(&p, 1, static_cast<int>(resta)) <= 0) return false;
    uint8_t bytes[512];
    const ssize_t n = recv(fd_, bytes, sizeof bytes, 0);
    // Zero is an orderly close and a negative value an error such as a reset; both count as the
    // connection's end. A timeout returns earlier and leaves cerrado_ as it was, which is how
    // HastaElCierre tells the two apart.
    if (n <= 0) {
      cerrado_ = true;
      return false;
    }
    r.insert(r.end(), bytes, bytes + n);
    return true;
  }

  int fd_;
  int error_ = 0;
  // Once set it stays set, so later receptions on this client return at once with nothing.
  bool cerrado_ = false;
};

// Line 0 a Modbus TCP gateway, line 1 RTU over TCP; the same slaves on both.
class SimplantaTcp : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int linea : {0, 1}) {
      // These two values are what the tests expect back: reading two registers from 0x0100 gives
      // 0, 0xD7 (215) and 0, 2. The controller's 50 is read at the same register of slave 7.
      planta.AgregarAnalogico(linea, 5, 215, 2);
      planta.AgregarControlador(linea, 7, 50, 20);
    }
    // Registered before Iniciar, so the observer is in place for the first request. The mutex
    // guards both lists against the test body, which takes it too before reading them.
    simulador.AlPedido([this](int linea, const std::vector<uint8_t>& pedido,
                              const std::vector<uint8_t>& respuesta) {
      std::lock_guard lock(mutex);
      vistos[linea].push_back(pedido);
      respuestas[linea].push_back(respuesta);
    });
    // Port 0 leaves the choice to the system, so test runs side by side do not compete for a fixed
    // port; the tests ask Puerto for the result. The high speed and the zero turnaround keep
    // pacing out of the cases that do not measure it.
    ASSERT_TRUE(simulador.Iniciar(
        {{115200, 0us, "", Transporte::ModbusTcp, 0}, {115200, 0us, "", Transporte::RtuTcp, 0}}))
        << simulador.Error();
  }

  // A read of slave `esclavo`'s value as each line frames it, and its reply.
  struct Ida {
    Bytes pedido, respuesta;
  };
  static Ida Lectura(int linea, uint8_t esclavo, uint16_t transaccion = 1) {
    const Bytes pedido = {esclavo, 3, 1, 0, 0, 1};
    const Bytes respuesta = esclavo == 5 ? Bytes{5, 3, 2, 0, 0xD7} : Bytes{7, 3, 2, 0, 50};
    if (linea == 0) return {Mbap(transaccion, pedido), Mbap(transaccion, respuesta)};
    return {ConCrc(pedido), ConCrc(respuesta)};
  }
  // A failed connection is recorded but the client is still returned, so callers may always
  // dereference it. The pointer lets a test end a connection midway with reset().
  std::unique_ptr<Cliente> Conectar(int linea) {
    auto c = std::make_unique<Cliente>(simulador.Puerto(linea));
    EXPECT_TRUE(c->Conectado()) << std::strerror(c->Error());
    return c;
  }
  // A true result shows more than an open socket: connect can succeed while the connection merely
  // waits in the kernel's queue, whereas an answer proves that the gateway has taken it.
  static bool Responde(Cliente& c, int linea) {
    const Ida ida = Lectura(linea, 5);
    return c.Transaccion(ida.pedido, ida.respuesta.size()) == ida.respuesta;
  }

  // Declared ahead of the simulator that is constructed from it, so it is built first and
  // destroyed last.
  Planta planta;
  Simulador simulador{planta};
  std::mutex mutex;
  std::vector<std::vector<uint8_t>> vistos[2], respuestas[2];
};

TEST_F(SimplantaTcp, ModbusTcpAnswersUnderTheRequestsTransaction) {
  EXPECT_EQ(simulador.RutaEsclava(0), "tcp://127.0.0.1:" + std::to_string(simulador.Puerto(0)));
  const Bytes lectura = {5, 3, 1, 0, 0, 2};
  const Bytes leidos = {5, 3, 4, 0, 0xD7, 0, 2};
  // The cases share one connection and depend on their order: "reads back" needs the 42 that "a
  // write" left in register 0x0301 of slave 7, and the last case shows that the faults before it
  // did not put the stream out of step.
  struct Caso {
    const char* nombre;
    uint16_t transaccion;
    Bytes pedido;  // unit id and PDU
    Bytes respuesta;
    Falla falla = Falla::Ninguna;
    // Kept apart from `falla` because it is asked of the simulator for the line, not of the plant
    // for a slave.
    bool largoIncorrecto = false;
  } casos[] = {
      {"a read", 0x1234, lectura, Mbap(0x1234, leidos)},
      {"a write", 0x0001, {7, 16, 3, 1, 0, 1, 2, 0, 42}, Mbap(1, {7, 16, 3, 1, 0, 1})},
      {"reads back", 0xFFFF, {7, 3, 3, 1, 0, 1}, Mbap(0xFFFF, {7, 3, 2, 0, 42})},
      {"a missing register", 9, {5, 3, 5, 0, 0, 1}, Mbap(9, {5, 0x83, 2})},
      {"an exception", 10, lectura, Mbap(10, {5, 0x83, 4}), Falla::Excepcion},
      {"the wrong unit", 11, lectura, Mbap(11, {6, 3, 4, 0, 0xD7, 0, 2}), Falla::OtraDireccion},
      {"one register too many", 12, lectura, Mbap(12, {5, 3, 6, 0, 0xD7, 0, 2, 0, 0}),
       Falla::CuentaMala},
      {"a bad CRC is a length one short", 13, lectura, ConLargo(Mbap(13, leidos), 6),
       Falla::CrcMalo},
      {"noise in front", 14, lectura, Bytes(kRuido.begin(), kRuido.end()) + Mbap(14, leidos),
       Falla::RuidoAntes},
      {"a length one too many", 15, lectura, ConLargo(Mbap(15, leidos), 8), Falla::Ninguna, true},
      {"and the next is right again", 16, lectura, Mbap(16, leidos)},
  };
  auto cliente = Conectar(0);
  // The serial form of each request, unit id and PDU with a CRC and no MBAP header, to be compared
  // at the end with what the plant and the observer recorded.
  std::vector<std::vector<uint8_t>> tramas;
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // The last argument limits the fault to one request. That is why, further down, Silencio
    // swallows transaction 20 and leaves 21 to be answered.
    planta.FijarFalla(0, 5, c.falla, 1);
    if (c.largoIncorrecto) simulador.LargoIncorrecto(0);
    // The number of bytes to read comes from the expected reply, not from the received header.
    // Replies whose length field says 6 or 8 where 7 bytes follow are thus still read whole and
    // compared byte by byte.
    EXPECT_EQ(cliente->Transaccion(Mbap(c.transaccion, c.pedido), c.respuesta.size()), c.respuesta);
    tramas.push_back(ConCrc(c.pedido));
  }
  // A silent slave answers nothing: the next reply is the next request's.
  planta.FijarFalla(0, 5, Falla::Silencio, 1);
  cliente->Enviar(Mbap(20, lectura));
  EXPECT_EQ(cliente->Transaccion(Mbap(21, lectura), 13), Mbap(21, leidos));
  // Added twice, because the request that got no answer reached the slave as well.
  tramas.push_back(ConCrc(lectura));
  tramas.push_back(ConCrc(lectura));

  // The plant and the observer see the frames a gateway puts on the line.
  EXPECT_EQ(planta.Tramas(0), tramas);
  std::lock_guard lock(mutex);
  EXPECT_EQ(vistos[0], tramas);
  ASSERT_FALSE(respuestas[0].empty());
  // The observer gets the reply in its serial form with a CRC, although this client received it
  // under an MBAP header.
  EXPECT_EQ(respuestas[0].front(), ConCrc(leidos));
  // The last entry belongs to transaction 21 and the one before it to the silent 20, which the
  // observer sees as an empty reply.
  EXPECT_TRUE(respuestas[0][respuestas[0].size() - 2].empty());
}

TEST_F(SimplantaTcp, RtuOverTcpCarriesTheSerialFrames) {
  EXPECT_EQ(simulador.RutaEsclava(1), "rtu+tcp://127.0.0.1:" + std::to_string(simulador.Puerto(1)));
  const Bytes lectura = ConCrc({5, 3, 1, 0, 0, 1}), respuesta = ConCrc({5, 3, 2, 0, 0xD7});
  const Bytes escritura = ConCrc({7, 16, 3, 1, 0, 1, 2, 0, 9}), eco = ConCrc({7, 16, 3, 1, 0, 1});
  // The slave is expected to refuse this function with 0x2B | 0x80 = 0xAB and exception 1, illegal
  // function.
  const Bytes otraFuncion = ConCrc({5, 0x2B, 0x0E, 1, 0});
  Bytes crcMalo = lectura;
  // Index 7 is the last CRC byte of the 8-byte request. Flipping one bit there leaves the address,
  // function and data intact, so the CRC is the sole ground for dropping the frame.
  crcMalo[7] ^= 0x40;
  Bytes crcMaloRespuesta = respuesta;
  crcMaloRespuesta.back() ^= 0x5A;
  struct Caso {
    const char* nombre;
    Bytes envio;
    // Noise and frames with a bad CRC are missing from this list on purpose: they must be
    // discarded before they reach a slave.
    std::vector<Bytes> tramas;  // the frames the slaves see
    Bytes respuestas;
    Falla falla = Falla::Ninguna;
  } casos[] = {
      {"a read", lectura, {lectura}, respuesta},
      {"a write", escritura, {escritura}, eco},
      {"two at once, answered in turn", lectura + escritura, {lectura, escritura}, respuesta + eco},
      {"a modem hang-up in front",
       Bytes{'A', 'T', 'H', '\r', '\n'} + lectura,
       {lectura},
       respuesta},
      {"a bad CRC, then a good frame", crcMalo + lectura, {lectura}, respuesta},
      {"a function of no fixed length ends at the quiet",
       otraFuncion,
       {otraFuncion},
       ConCrc({5, 0xAB, 1})},
      {"a damaged CRC goes out as it is", lectura, {lectura}, crcMaloRespuesta, Falla::CrcMalo},
      {"so does noise",
       lectura,
       {lectura},
       Bytes(kRuido.begin(), kRuido.end()) + respuesta,
       Falla::RuidoAntes},
  };
  auto cliente = Conectar(1);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Clears the record so that each case compares its own frames and not those of the cases
    // before it.
    planta.OlvidarTramas();
    planta.FijarFalla(1, 5, c.falla, 1);
    EXPECT_EQ(cliente->Transaccion(c.envio, c.respuestas.size()), c.respuestas);
    EXPECT_EQ(planta.Tramas(1), c.tramas);
  }
}

// A late reply still goes out, under its own id, before the request that came after it.
TEST_F(SimplantaTcp, ALateReplyCarriesTheOlderTransaction) {
  auto cliente = Conectar(0);
  const Bytes lectura = {5, 3, 1, 0, 0, 1}, leido = {5, 3, 2, 0, 0xD7};
  planta.FijarFalla(0, 5, Falla::Tarde, 1);
  // Taken before the first send, so the measured span includes the whole delay and a slow machine
  // can only lengthen it. The 22 bytes awaited are two replies of 11.
  const auto antes = Reloj::now();
  cliente->Enviar(Mbap(1, lectura));
  cliente->Enviar(Mbap(2, lectura));
  EXPECT_EQ(cliente->Recibir(22), Mbap(1, leido) + Mbap(2, leido));
  EXPECT_GE(Reloj::now() - antes, kDemoraTarde);  // a wait never ends early
  // Stopping does not wait for a reply on its way, nor for the client to go.
  planta.FijarFalla(0, 5, Falla::Tarde, 1);
  cliente->Enviar(Mbap(3, lectura));
  simulador.Detener();
  // Empty but not nullopt: the connection was closed, and the delayed reply was dropped instead of
  // being sent on the way out.
  EXPECT_EQ(cliente->HastaElCierre(), Bytes{});
}

TEST_F(SimplantaTcp, OneClientALineAndTheGatewayMayDropIt) {
  for (int linea : {0, 1}) {
    SCOPED_TRACE(linea);
    const int puerto = simulador.Puerto(linea);
    auto primero = Conectar(linea);
    // Waits for an answer before the second client connects, so that the first is known to be the
    // one being served and not still queued.
    ASSERT_TRUE(Responde(*primero, linea));
    // A newcomer takes the place of the client there.
    auto segundo = Conectar(linea);
    EXPECT_EQ(primero->HastaElCierre(), Bytes{});
    ASSERT_TRUE(Responde(*segundo, linea));
    // A gateway that drops the connection; the client connects again.
    simulador.CerrarConexion(linea);
    EXPECT_EQ(segundo->HastaElCierre(), Bytes{});
    auto tercero = Conectar(linea);
    ASSERT_TRUE(Responde(*tercero, linea));
    // A client that goes is no fault either.
    tercero.reset();
    auto cuarto = Conectar(linea);
    ASSERT_TRUE(Responde(*cuarto, linea));

    simulador.Rechazar(linea, true);
    EXPECT_EQ(cuarto->HastaElCierre(), Bytes{});
    // A refused connect shows that nothing listens on the port meanwhile; a gateway that accepted
    // and then hung up would leave Error() at 0.
    EXPECT_EQ(Cliente(puerto).Error(), ECONNREFUSED);
    simulador.Rechazar(linea, false);
    // Accepting again must bring back the same port, although the system chose it at first,
    // because a master reconnects to the address it already has.
    EXPECT_EQ(simulador.Puerto(linea), puerto);
    auto quinto = Conectar(linea);
    EXPECT_TRUE(Responde(*quinto, linea));
  }
}

TEST_F(SimplantaTcp, ACutReplyEndsTheConnectionHalfWay) {
  for (int linea : {0, 1}) {
    SCOPED_TRACE(linea);
    const Ida ida = Lectura(linea, 5);
    auto cliente = Conectar(linea);
    simulador.CortarRespuesta(linea);
    cliente->Enviar(ida.pedido);
    EXPECT_EQ(cliente->HastaElCierre(),
              Bytes(ida.respuesta.begin(), ida.respuesta.begin() + ida.respuesta.size() / 2));
    // Only that reply.
    auto otro = Conectar(linea);
    EXPECT_TRUE(Responde(*otro, linea));
  }
}

TEST_F(SimplantaTcp, AHungGatewayReadsAndNeverAnswers) {
  for (int linea : {0, 1}) {
    SCOPED_TRACE(linea);
    auto cliente = Conectar(linea);
    planta.OlvidarTramas();
    simulador.Colgar(linea, true);
    cliente->Enviar(Lectura(linea, 5, 1).pedido);
    // In the gateway's hands before it is told to answer again.
    ASSERT_TRUE(cliente->Entregado());
    simulador.Colgar(linea, false);
    // The connection is still there, and the first reply on it is the next request's.
    const Ida despues = Lectura(linea, 7, 2);
    EXPECT_EQ(cliente->Transaccion(despues.pedido, despues.respuesta.size()), despues.respuesta);
    // The request sent during the hang was taken from the socket but must not have reached the
    // slave, then or afterwards.
    EXPECT_EQ(planta.Pedidos(linea, 5), 0);
  }
}

// Pacing is the gateway's: a reply comes no sooner than the line could have carried it.
TEST(SimplantaTcpRitmo, RepliesTakeTheSerialLinesTime) {
  Planta planta;
  for (int linea : {0, 1})
    for (uint16_t r = 0; r < 20; ++r) planta.FijarRegistro(linea, 1, r, static_cast<int16_t>(r));
  Simulador simulador(planta);
  ASSERT_TRUE(simulador.Iniciar(
      {{9600, 5000us, "", Transporte::ModbusTcp, 0}, {9600, 5000us, "", Transporte::RtuTcp, 0}}))
      << simulador.Error();
  // Twenty registers make an RTU reply of 3 + 40 + 2 = 45 bytes. With the 8-byte request and 3.5
  // characters of silence that is 56.5 characters of 10 bits, 58.9 ms at 9600 baud; the 5 ms
  // turnaround brings the least time to about 63.9 ms.
  const Bytes pedido = {1, 3, 0, 0, 0, 20};
  // Request 8 bytes, the silence, the turnaround, the reply of 45 bytes.
  const auto linea = std::chrono::duration<double>((8 + 3.5 + 45) * 10 / 9600.0) + 5ms;
  for (int l : {0, 1}) {
    SCOPED_TRACE(l);
    Cliente cliente(simulador.Puerto(l));
    ASSERT_TRUE(cliente.Conectado());
    const auto antes = Reloj::now();
    const Bytes r = cliente.Transaccion(l == 0 ? Mbap(1, pedido) : ConCrc(pedido), 45 + 4 * !l);
    ASSERT_EQ(r.size(), 45u + 4 * !l);
    EXPECT_GE(Reloj::now() - antes, linea);
  }
}

TEST(SimplantaOchoLineas, EveryLineAnswersAtOnce) {
  Planta planta;
  std::vector<OpcionesLinea> opciones;
  for (int linea = 0; linea < kLineas; ++linea) {
    // Each line holds a different value, 100 plus its number, so a reply that came from another
    // line would be noticed.
    planta.AgregarAnalogico(linea, 1, static_cast<int16_t>(100 + linea));
    const Transporte t[] = {Transporte::Pty, Transporte::ModbusTcp, Transporte::RtuTcp};
    opciones.push_back({115200, 0us, "", t[linea % 3], 0});
  }
  Simulador simulador(planta);
  ASSERT_TRUE(simulador.Iniciar(opciones)) << simulador.Error();
  // One line more than kLineas must be refused as a whole.
  EXPECT_FALSE(Simulador(planta).Iniciar(std::vector<OpcionesLinea>(kLineas + 1)));

  // The client's end of one line: either `pty` or `tcp` is in use, according to the line's
  // transport, with the reply expected there.
  struct Extremo {
    int pty = -1;
    std::unique_ptr<Cliente> tcp;
    Bytes respuesta;
  } extremos[kLineas];
  const Bytes pedido = {1, 3, 1, 0, 0, 1};
  for (int linea = 0; linea < kLineas; ++linea) {
    auto& e = extremos[linea];
    const Bytes leido = {1, 3, 2, 0, static_cast<uint8_t>(100 + linea)};
    if (opciones[linea].transporte == Transporte::Pty) {
      e.pty = open(simulador.RutaEsclava(linea).c_str(), O_RDWR | O_NOCTTY);
      ASSERT_GE(e.pty, 0) << linea;
      termios modo{};
      tcgetattr(e.pty, &modo);
      // Frames are binary. Without raw mode the terminal would hold input until a newline,
      // translate carriage returns and echo the replies back to the simulator.
      cfmakeraw(&modo);
      tcsetattr(e.pty, TCSANOW, &modo);
      ASSERT_EQ(write(e.pty, ConCrc(pedido).data(), 8), 8);
      e.respuesta = ConCrc(leido);
    } else {
      e.tcp = std::make_unique<Cliente>(simulador.Puerto(linea));
      ASSERT_TRUE(e.tcp->Conectado()) << linea;
      const bool mbap = opciones[linea].transporte == Transporte::ModbusTcp;
      e.tcp->Enviar(mbap ? Mbap(7, pedido) : ConCrc(pedido));
      e.respuesta = mbap ? Mbap(7, leido) : ConCrc(leido);
    }
  }
  // Every request is out before any reply is read: the lines serve them side by side.
  for (int linea = 0; linea < kLineas; ++linea) {
    SCOPED_TRACE(linea);
    auto& e = extremos[linea];
    if (e.tcp) {
      EXPECT_EQ(e.tcp->Recibir(e.respuesta.size()), e.respuesta);
      continue;
    }
    Bytes r;
    const auto plazo = Reloj::now() + kPlazo;
    // The short poll lets the deadline be checked about every 100 ms, and the loop gathers a reply
    // that arrives in several pieces.
    while (r.size() < e.respuesta.size() && Reloj::now() < plazo) {
      pollfd p{e.pty, POLLIN, 0};
      uint8_t bytes[64];
      if (poll(&p, 1, 100) == 1) {
        const ssize_t n = read(e.pty, bytes, sizeof bytes);
        if (n > 0) r.insert(r.end(), bytes, bytes + n);
      }
    }
    EXPECT_EQ(r, e.respuesta);
    close(e.pty);
  }
  EXPECT_EQ(planta.Pedidos(7, 1), 1);
}

TEST(SimplantaMbap, CutsTheStreamIntoRequests) {
  const Bytes lectura = Mbap(0x0102, {5, 3, 1, 0, 0, 1});
  const Bytes escritura = Mbap(3, {7, 16, 3, 1, 0, 1, 2, 0, 9});
  Bytes otroProtocolo = lectura;
  // Byte 3 is the low half of the protocol id, which is zero for Modbus.
  otroProtocolo[3] = 1;
  struct Caso {
    const char* nombre;
    // How the bytes are split matters: a good request in the same piece as one of another protocol
    // is lost with it, while one in the next piece is read. In the last case 300 zeros follow the
    // length of 255, so the request is rejected for its length (254 is the most a unit id and PDU
    // can take) and not for want of data.
    std::vector<Bytes> trozos;  // arriving one after the other
    std::vector<uint16_t> transacciones;
    std::vector<Bytes> tramas;
  } casos[] = {
      {"one request", {lectura}, {0x0102}, {ConCrc({5, 3, 1, 0, 0, 1})}},
      {"in pieces",
       {Bytes(lectura.begin(), lectura.begin() + 5), Bytes(lectura.begin() + 5, lectura.end())},
       {0x0102},
       {ConCrc({5, 3, 1, 0, 0, 1})}},
      {"two at once",
       {lectura + escritura},
       {0x0102, 3},
       {ConCrc({5, 3, 1, 0, 0, 1}), ConCrc({7, 16, 3, 1, 0, 1, 2, 0, 9})}},
      {"another protocol drops what is buffered", {otroProtocolo + lectura}, {}, {}},
      {"the stream goes on after it",
       {otroProtocolo, escritura},
       {3},
       {ConCrc({7, 16, 3, 1, 0, 1, 2, 0, 9})}},
      {"a length of one, without a function", {ConLargo(lectura, 1)}, {}, {}},
      {"a length past any PDU", {ConLargo(lectura, 255) + Bytes(300, 0)}, {}, {}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    LectorMbap lector;
    std::vector<uint16_t> transacciones;
    std::vector<Bytes> tramas;
    for (const auto& t : c.trozos) {
      lector.Agregar(t);
      // Emptied after each piece, as a server does after each read, so that an incomplete request
      // has to survive inside the reader until the rest comes.
      while (auto p = lector.Siguiente()) {
        transacciones.push_back(p->transaccion);
        tramas.push_back(p->rtu);
      }
    }
    EXPECT_EQ(transacciones, c.transacciones);
    EXPECT_EQ(tramas, c.tramas);
  }
}

TEST(SimplantaOpciones, LinesUpToSevenAndTheirTransports) {
  struct Caso {
    std::vector<std::string> argumentos;
    bool bien;
    // Naming a line serves every line up to it: "--tcp 2:5020" gives three, 0 to 2. A "--baud"
    // without a line number raises no count.
    size_t lineas = 0;  // served
    int linea = 0;      // the one looked at
    Transporte transporte = Transporte::Pty;
    int puerto = 0, baudios = 9600;
  } casos[] = {
      {{}, true, 1},
      {{"--analog", "1:5"}, true, 2, 1},
      {{"--tcp", "2:5020"}, true, 3, 2, Transporte::ModbusTcp, 5020},
      {{"--rtu-tcp=7:0"}, true, 8, 7, Transporte::RtuTcp, 0},
      {{"--tcp", "0:502", "--lines", "1"}, true, 1, 0, Transporte::ModbusTcp, 502},
      {{"--analog", "7:247"}, true, 8, 7},
      {{"--baud", "5:19200"}, true, 6, 5, Transporte::Pty, 0, 19200},
      {{"--baud", "19200"}, true, 1, 7, Transporte::Pty, 0, 19200},
      {{"--lines", "8"}, true, 8, 7},
      {{"--line6", "/tmp/com7"}, true, 7, 6},
      {{"--tcp", "3:0", "--gateway-fault", "3:cut-reply:2"}, true, 4, 3, Transporte::ModbusTcp},
      {{"--tcp", "8:5020"}, false},
      {{"--tcp", "2"}, false},
      {{"--tcp", "2:65536"}, false},
      {{"--tcp", "2:5020:1"}, false},
      {{"--rtu-tcp", "-1:4001"}, false},
      {{"--lines", "9"}, false},
      {{"--lines", "0"}, false},
      {{"--line8", "/tmp/com9"}, false},
      {{"--analog", "8:1"}, false},
      {{"--baud", "8:9600"}, false},
      {{"--gateway-fault", "2:explode"}, false},
      {{"--gateway-fault", "2:hang:3"}, false},
  };
  for (const auto& c : casos) {
    std::string texto;
    for (const auto& a : c.argumentos) texto += a + " ";
    SCOPED_TRACE(texto);
    Planta planta;
    Configuracion config;
    std::string error;
    ASSERT_EQ(LeerArgumentos(c.argumentos, planta, config, error), c.bien) << error;
    if (!c.bien) continue;
    EXPECT_EQ(config.Lineas().size(), c.lineas);
    const OpcionesLinea& l = config.lineas[c.linea];
    EXPECT_EQ(l.transporte, c.transporte);
    EXPECT_EQ(l.puertoTcp, c.puerto);
    EXPECT_EQ(l.baudios, c.baudios);
  }
  Planta planta;
  Configuracion config;
  std::string error;
  ASSERT_TRUE(
      LeerArgumentos({"--line6", "/tmp/com7", "--analog", "6:3=12"}, planta, config, error));
  EXPECT_EQ(config.lineas[6].enlace, "/tmp/com7");
  EXPECT_EQ(planta.Registro(6, 3, kRegistroValor), 12);
}

// The built program announces a TCP line by the address a master puts in its settings.
TEST(SimplantaProgramaTcp, PrintsAndServesItsTcpLines) {
  const auto programa = zunel::prueba::LanzarConSalida(
      {SIMPLANTA_PROGRAMA, "--rtu-tcp", "1:0", "--tcp", "2:0", "--analog", "2:4=33"});
  ASSERT_GT(programa.pid, 0);
  const pid_t pid = programa.pid;

  const std::string salida = zunel::prueba::LineasDe(programa.salida, 3);
  const auto tcp = salida.find("line 2: tcp://127.0.0.1:");
  // rfind with position 0 can match at the very start alone, so this checks a prefix without
  // searching the rest.
  EXPECT_EQ(salida.rfind("line 0: /dev/", 0), 0u) << salida;
  EXPECT_NE(salida.find("\nline 1: rtu+tcp://127.0.0.1:"), std::string::npos) << salida;
  ASSERT_NE(tcp, std::string::npos) << salida;
  // 24 is the length of the text searched for above, so the substring starts at the port, and stoi
  // stops at the newline after it. The assertion that `tcp` was found must come first.
  const int puerto = std::stoi(salida.substr(tcp + 24));
  {
    Cliente cliente(puerto);
    ASSERT_TRUE(cliente.Conectado());
    EXPECT_EQ(cliente.Transaccion(Mbap(0x4242, {4, 3, 1, 0, 0, 1}), 11),
              Mbap(0x4242, {4, 3, 2, 0, 33}));
  }
  // Exit code 0 after SIGTERM shows that the program caught the signal and ended by itself; the
  // default action would make WIFEXITED false.
  kill(pid, SIGTERM);
  int estado = 0;
  ASSERT_EQ(waitpid(pid, &estado, 0), pid);
  // Closed after the program has ended, since a write to a pipe without a reader would raise
  // SIGPIPE in it and spoil the exit status.
  close(programa.salida);
  EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << estado;
}

}  // namespace
}  // namespace simplanta
