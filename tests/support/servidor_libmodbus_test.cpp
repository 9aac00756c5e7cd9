// The libmodbus peer, driven by a raw socket client that writes MBAP frames by hand, so that
// its answers are checked byte by byte and not through libmodbus a second time.
#include "tests/support/servidor_libmodbus.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace zunel::prueba {
namespace {

using Bytes = std::vector<uint8_t>;

struct Trama {
  uint16_t transaccion;
  uint8_t unidad;
  Bytes pdu;
};

class Cliente {
 public:
  explicit Cliente(uint16_t puerto) {
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A guard only: a server that never answers fails the case instead of hanging it.
    const timeval limite{10, 0};
    setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(puerto);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    conectado_ = connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  }
  ~Cliente() { Cerrar(); }
  Cliente(const Cliente&) = delete;
  Cliente& operator=(const Cliente&) = delete;

  bool Conectado() const { return conectado_; }

  bool Enviar(uint16_t transaccion, uint8_t unidad, const Bytes& pdu) {
    const auto largo = static_cast<uint16_t>(pdu.size() + 1);
    Bytes trama = {uint8_t(transaccion >> 8), uint8_t(transaccion), 0,     0,
                   uint8_t(largo >> 8),       uint8_t(largo),       unidad};
    trama.insert(trama.end(), pdu.begin(), pdu.end());
    return send(fd_, trama.data(), trama.size(), MSG_NOSIGNAL) == ssize_t(trama.size());
  }

  std::optional<Trama> Recibir() {
    uint8_t cabecera[7];
    if (!LeerTodo(cabecera, sizeof cabecera)) return std::nullopt;
    const int largo = cabecera[4] << 8 | cabecera[5];
    if (largo < 1) return std::nullopt;
    Trama t{uint16_t(cabecera[0] << 8 | cabecera[1]), cabecera[6], Bytes(largo - 1)};
    if (!LeerTodo(t.pdu.data(), t.pdu.size())) return std::nullopt;
    return t;
  }

  // True when the server closed the connection (an orderly end of stream).
  bool CerradoPorElServidor() {
    uint8_t b;
    return recv(fd_, &b, 1, 0) == 0;
  }

  void Cerrar() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
  }

 private:
  bool LeerTodo(uint8_t* p, size_t n) {
    while (n > 0) {
      const ssize_t r = recv(fd_, p, n, 0);
      if (r <= 0) return false;
      p += r;
      n -= size_t(r);
    }
    return true;
  }

  int fd_ = -1;
  bool conectado_ = false;
};

Bytes Leer(uint16_t registro, uint16_t cantidad) {
  return {0x03, uint8_t(registro >> 8), uint8_t(registro), uint8_t(cantidad >> 8),
          uint8_t(cantidad)};
}

Bytes Escribir(uint16_t registro, const std::vector<uint16_t>& valores) {
  const auto n = static_cast<uint16_t>(valores.size());
  Bytes pdu = {0x10,       uint8_t(registro >> 8), uint8_t(registro), uint8_t(n >> 8),
               uint8_t(n), uint8_t(2 * n)};
  for (uint16_t v : valores) {
    pdu.push_back(uint8_t(v >> 8));
    pdu.push_back(uint8_t(v));
  }
  return pdu;
}

class ServidorLibmodbusTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(servidor.Iniciar()) << servidor.Error();
    ASSERT_NE(servidor.Puerto(), 0);
  }

  // One exchange; the answer's PDU, once its header is seen to echo the request's.
  Bytes Pedir(Cliente& c, uint8_t unidad, const Bytes& pdu) {
    ++transaccion;
    if (!c.Enviar(transaccion, unidad, pdu)) {
      ADD_FAILURE() << "send failed";
      return {};
    }
    auto t = c.Recibir();
    if (!t) {
      ADD_FAILURE() << "no answer";
      return {};
    }
    EXPECT_EQ(t->transaccion, transaccion);
    EXPECT_EQ(t->unidad, unidad);
    return t->pdu;
  }

  ServidorLibmodbus servidor;
  uint16_t transaccion = 0x7000;  // a high byte that a swapped echo would show
};

TEST_F(ServidorLibmodbusTest, ReadsAndWritesEachUnitsOwnRegisters) {
  servidor.AgregarUnidad(1);
  servidor.AgregarUnidad(2);
  servidor.FijarRegistro(1, 10, 0x1234);
  servidor.FijarRegistro(1, 11, 7);
  servidor.FijarRegistro(2, 10, 99);
  Cliente c(servidor.Puerto());
  ASSERT_TRUE(c.Conectado());

  EXPECT_EQ(Pedir(c, 1, Leer(10, 2)), (Bytes{0x03, 4, 0x12, 0x34, 0x00, 0x07}));
  EXPECT_EQ(Pedir(c, 2, Leer(10, 1)), (Bytes{0x03, 2, 0, 99}));
  // Set while the thread serves: the next reading has it.
  servidor.FijarRegistro(1, 11, 0xBEEF);
  EXPECT_EQ(Pedir(c, 1, Leer(11, 1)), (Bytes{0x03, 2, 0xBE, 0xEF}));
  // The last two registers of the map.
  EXPECT_EQ(Pedir(c, 1, Escribir(2046, {5, 0xABCD})), (Bytes{0x10, 0x07, 0xFE, 0, 2}));

  EXPECT_EQ(servidor.Registro(1, 2046), 5);
  EXPECT_EQ(servidor.Registro(1, 2047), 0xABCD);
  EXPECT_EQ(servidor.Registro(2, 2046), 0);
  EXPECT_EQ(servidor.Registro(1, ServidorLibmodbus::kRegistros), std::nullopt);
  EXPECT_EQ(servidor.Registro(3, 0), std::nullopt);
  EXPECT_EQ(servidor.Pedidos(1), 3);
  EXPECT_EQ(servidor.Pedidos(2), 1);
}

TEST_F(ServidorLibmodbusTest, AnswersExceptionsByUnit) {
  servidor.AgregarUnidad(1);
  servidor.AgregarUnidad(3);
  servidor.FijarExcepcion(3, true);
  servidor.FijarExcepcion(5, true);
  struct Caso {
    const char* que;
    uint8_t unidad;
    Bytes pdu;
    uint8_t excepcion;
  };
  const Caso casos[] = {
      {"unknown unit, a reading", 7, Leer(0, 1), 0x0B},
      {"unknown unit, a writing", 7, Escribir(0, {1}), 0x0B},
      {"failing unit, a reading", 3, Leer(0, 1), 0x04},
      {"failing unit, a writing", 3, Escribir(0, {9}), 0x04},
      {"failing unit never added", 5, Leer(0, 1), 0x04},
      {"past the last register", 1, Leer(2047, 2), 0x02},
  };
  Cliente c(servidor.Puerto());
  ASSERT_TRUE(c.Conectado());
  for (const Caso& caso : casos) {
    SCOPED_TRACE(caso.que);
    EXPECT_EQ(Pedir(c, caso.unidad, caso.pdu),
              (Bytes{uint8_t(caso.pdu[0] | 0x80), caso.excepcion}));
  }
  EXPECT_EQ(servidor.Registro(3, 0), 0) << "a failing unit must not take a writing";
  EXPECT_EQ(servidor.Pedidos(7), 2);

  servidor.FijarExcepcion(3, false);
  EXPECT_EQ(Pedir(c, 3, Leer(0, 1)), (Bytes{0x03, 2, 0, 0}));
}

TEST_F(ServidorLibmodbusTest, SilentUnknownUnitsLeaveTheNextAnswerFirst) {
  servidor.FijarDesconocidas(ServidorLibmodbus::Desconocidas::Silencio);
  servidor.AgregarUnidad(1);
  servidor.FijarRegistro(1, 0, 42);
  Cliente c(servidor.Puerto());
  ASSERT_TRUE(c.Conectado());

  // Both requests at once: the first frame back must be the known unit's.
  ASSERT_TRUE(c.Enviar(1, 7, Leer(0, 1)));
  ASSERT_TRUE(c.Enviar(2, 1, Leer(0, 1)));
  auto t = c.Recibir();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->transaccion, 2);
  EXPECT_EQ(t->unidad, 1);
  EXPECT_EQ(t->pdu, (Bytes{0x03, 2, 0, 42}));
  EXPECT_EQ(servidor.Pedidos(7), 1);
}

TEST_F(ServidorLibmodbusTest, ServesTheNextClientWhenOneGoes) {
  servidor.AgregarUnidad(1);
  servidor.FijarRegistro(1, 0, 42);
  const Bytes leido = {0x03, 2, 0, 42};
  Cliente primero(servidor.Puerto());
  ASSERT_TRUE(primero.Conectado());
  EXPECT_EQ(Pedir(primero, 1, Leer(0, 1)), leido);

  // A reconnecting master: its new connection and request come before the old one closes.
  Cliente segundo(servidor.Puerto());
  ASSERT_TRUE(segundo.Conectado());
  ASSERT_TRUE(segundo.Enviar(1, 1, Leer(0, 1)));
  primero.Cerrar();
  auto t = segundo.Recibir();
  ASSERT_TRUE(t);
  EXPECT_EQ(t->transaccion, 1);
  EXPECT_EQ(t->pdu, leido);

  segundo.Cerrar();
  Cliente tercero(servidor.Puerto());
  ASSERT_TRUE(tercero.Conectado());
  EXPECT_EQ(Pedir(tercero, 1, Leer(0, 1)), leido);
}

TEST_F(ServidorLibmodbusTest, StopsWhileAClientIsConnected) {
  servidor.AgregarUnidad(1);
  Cliente c(servidor.Puerto());
  ASSERT_TRUE(c.Conectado());
  // After an answer the thread waits for this client's next request.
  EXPECT_EQ(Pedir(c, 1, Leer(0, 1)), (Bytes{0x03, 2, 0, 0}));
  servidor.Detener();
  EXPECT_TRUE(c.CerradoPorElServidor());
  Cliente despues(servidor.Puerto());
  EXPECT_FALSE(despues.Conectado());
  servidor.Detener();  // again: nothing left to stop
}

TEST_F(ServidorLibmodbusTest, RestartsOnTheSamePortAndRefusesABusyOne) {
  ServidorLibmodbus otro;
  EXPECT_FALSE(otro.Iniciar(servidor.Puerto()));
  EXPECT_NE(otro.Error(), "");
  EXPECT_FALSE(servidor.Iniciar()) << "it already runs";

  // Stopped while waiting for a client; registers survive, as a gateway rebooting keeps its
  // slaves.
  servidor.AgregarUnidad(1);
  servidor.FijarRegistro(1, 0, 42);
  const uint16_t puerto = servidor.Puerto();
  servidor.Detener();
  ASSERT_TRUE(servidor.Iniciar(puerto)) << servidor.Error();
  EXPECT_EQ(servidor.Puerto(), puerto);
  Cliente c(puerto);
  ASSERT_TRUE(c.Conectado());
  EXPECT_EQ(Pedir(c, 1, Leer(0, 1)), (Bytes{0x03, 2, 0, 42}));
}

}  // namespace
}  // namespace zunel::prueba
