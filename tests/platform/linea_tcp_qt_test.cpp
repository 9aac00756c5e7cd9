// A gateway's connection on real loopback sockets, its pauses and deadlines on a fake clock.
#include "platform/qt/linea_tcp_qt.h"

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

#include "tests/support/reloj_falso.h"
#include "tests/support/sincrono.h"

namespace zunel {
namespace {

using namespace std::chrono_literals;
using Conexion = LineaTcpQt::Conexion;
using prueba::CorrerHasta;

class LineaTcp : public ::testing::Test {
 protected:
  // The port is found by listening without naming one, so the system picks a free one; `libre`
  // closes at the end of the constructor, and from then on connections to it are refused until
  // AbrirGateway listens there.
  LineaTcp() {
    // A port nobody listens on, until the test opens the gateway there.
    QTcpServer libre;
    EXPECT_TRUE(libre.listen(QHostAddress::LocalHost));
    puerto = libre.serverPort();
    linea.AlRecibir([this] { ++avisos; });
  }
  std::string Direccion() const { return "rtu+tcp://127.0.0.1:" + std::to_string(puerto); }
  void AbrirGateway() {
    ASSERT_TRUE(gateway.listen(QHostAddress::LocalHost, puerto));
    // One signal may stand for several waiting connections, so the queue is drained. Sockets are
    // kept in order of arrival: `clientes[1]` is the line's second connection.
    QObject::connect(&gateway, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* s = gateway.nextPendingConnection()) clientes.emplace_back(s);
    });
  }
  // Connections and refusals come from real sockets, so they are waited for in real time on the
  // event loop; the fake clock does not move meanwhile.
  bool EsperarEstado(Conexion c) {
    return CorrerHasta([&] { return linea.EstadoConexion() == c; }, 10s);
  }
  // Waits for at least `bytes` but returns all that is there, so a caller comparing the result
  // also notices extra bytes.
  QByteArray Recibido(QTcpSocket& s, int bytes) {
    EXPECT_TRUE(CorrerHasta([&] { return s.bytesAvailable() >= bytes; }, 10s));
    return s.readAll();
  }

  prueba::RelojFalso reloj;
  LineaTcpQt linea{reloj};
  QTcpServer gateway;
  // Declared after `gateway` so that it is destroyed first: the server is the parent of its
  // sockets and would delete them itself, and the pointers here would then delete them again.
  std::vector<std::unique_ptr<QTcpSocket>> clientes;
  uint16_t puerto = 0;
  int avisos = 0;
};

// Each failed attempt doubles the pause before the next one. The fake clock goes to 1 ms before
// the end of a pause, where nothing may happen, and then over it, where an attempt must start.
TEST_F(LineaTcp, ARefusingGatewayIsTriedAgainAfterGrowingPausesThatAReopenKeeps) {
  EXPECT_TRUE(linea.Abrir(Direccion(), "9600,N,8,1"));  // open while it connects
  ASSERT_TRUE(EsperarEstado(Conexion::Caida));
  EXPECT_FALSE(linea.EstaAbierta());
  EXPECT_EQ(linea.UltimaRazon(), "Conexion rechazada");
  EXPECT_EQ(linea.ErrorApertura(), "Conexion rechazada");
  for (int pausa : {1, 2, 4}) {
    SCOPED_TRACE(pausa);
    EXPECT_EQ(linea.EstadoTexto(), "Sin conexion: Conexion rechazada (reintento en " +
                                       std::to_string(pausa) + " s)");
    // The cycle's reopen of a closed line keeps the pause instead of trying at once.
    EXPECT_FALSE(linea.Abrir(Direccion(), "9600,N,8,1"));
    EXPECT_EQ(linea.EstadoConexion(), Conexion::Caida);
    reloj.Avanzar(std::chrono::seconds(pausa) - 1ms);
    EXPECT_EQ(linea.EstadoConexion(), Conexion::Caida);
    reloj.Avanzar(1ms);
    EXPECT_EQ(linea.EstadoConexion(), Conexion::Conectando);
    // The new attempt has to be refused before the next turn, since it is that refusal which
    // starts the longer pause.
    ASSERT_TRUE(EsperarEstado(Conexion::Caida));
  }
  // The gateway is back: the next attempt connects.
  AbrirGateway();
  // The refusal after the 4 s pause leaves one of 8 s, so this step is enough to start the next
  // attempt.
  reloj.Avanzar(8s);
  ASSERT_TRUE(EsperarEstado(Conexion::Conectada));
  ASSERT_TRUE(CorrerHasta([&] { return !clientes.empty(); }, 10s));
  const uint8_t pedido[] = {1, 3, 1, 0, 0, 1, 0x85, 0xF6};
  ASSERT_TRUE(linea.Escribir(pedido));
  EXPECT_EQ(Recibido(*clientes[0], 8), QByteArray(reinterpret_cast<const char*>(pedido), 8));
  clientes[0]->write("\x01\x03\x02\x00\xD7", 5);
  std::vector<uint8_t> respuesta;
  // LeerDisponible adds to the vector, so a reply that arrives in pieces builds up over the calls
  // until its five bytes are there.
  ASSERT_TRUE(CorrerHasta([&] {
    linea.LeerDisponible(respuesta);
    return respuesta.size() == 5;
  }, 10s));
  EXPECT_GT(avisos, 0);
}

// A close with no request under way is not a failure: the line still counts as open, and the next
// write both reconnects and delivers its bytes, on a second socket.
TEST_F(LineaTcp, AConnectionClosedWhileIdleIsMadeAgainByTheNextRequest) {
  AbrirGateway();
  ASSERT_TRUE(linea.Abrir(Direccion(), ""));
  ASSERT_TRUE(EsperarEstado(Conexion::Conectada));
  ASSERT_TRUE(CorrerHasta([&] { return clientes.size() == 1; }, 10s));
  clientes[0]->close();
  ASSERT_TRUE(EsperarEstado(Conexion::Inactiva));
  EXPECT_TRUE(linea.EstaAbierta());
  const uint8_t pedido[] = {2, 3, 1, 0, 0, 1, 0x85, 0xC5};
  EXPECT_TRUE(linea.Escribir(pedido));  // written while it connects again
  ASSERT_TRUE(CorrerHasta([&] { return clientes.size() == 2; }, 10s));
  EXPECT_EQ(Recibido(*clientes[1], 8).size(), 8);
  EXPECT_EQ(linea.EstadoConexion(), Conexion::Conectada);
}

TEST_F(LineaTcp, AConnectionLostDuringATransactionClosesTheLineAndEndsIt) {
  AbrirGateway();
  ASSERT_TRUE(linea.Abrir(Direccion(), ""));
  ASSERT_TRUE(CorrerHasta([&] { return clientes.size() == 1; }, 10s));
  ASSERT_TRUE(EsperarEstado(Conexion::Conectada));
  const uint8_t pedido[] = {2, 3, 1, 0, 0, 1, 0x85, 0xC5};
  ASSERT_TRUE(linea.Escribir(pedido));
  Recibido(*clientes[0], 8);
  clientes[0]->write("\x02\x03", 2);  // half a reply, then the gateway goes
  clientes[0]->flush();
  clientes[0]->close();
  // Taken before the event loop runs again, so the rise checked below can only come from the lost
  // connection or the half reply before it.
  const int antes = avisos;
  ASSERT_TRUE(EsperarEstado(Conexion::Caida));
  EXPECT_GT(avisos, antes);
  EXPECT_FALSE(linea.EstaAbierta());
  EXPECT_EQ(linea.UltimaRazon(), "Conexion perdida");
  // The end of the transaction is what makes a later close an idle one.
  reloj.Avanzar(1s);
  // The first pause after a loss is 1 s again, so this advance brings the reconnection.
  ASSERT_TRUE(EsperarEstado(Conexion::Conectada));
  // Without this call the transaction begun by Escribir would still be open, and the close below
  // would count as a loss instead of leaving the line idle.
  linea.FinTransaccion();
  ASSERT_TRUE(CorrerHasta([&] { return clientes.size() == 2; }, 10s));
  clientes[1]->close();
  EXPECT_TRUE(EsperarEstado(Conexion::Inactiva));
}

// A bad address is a matter of settings, not of the network: the state is Cerrada rather than
// Caida, and no retry is scheduled however far the clock goes.
TEST_F(LineaTcp, AMalformedAddressLeavesTheLineClosedAndSaysWhy) {
  EXPECT_FALSE(linea.Abrir("tcp://gw:70000", ""));
  EXPECT_FALSE(linea.EstaAbierta());
  EXPECT_EQ(linea.ErrorApertura(), "Direccion de gateway no valida (puerto no valido)");
  reloj.Avanzar(60s);
  EXPECT_EQ(linea.EstadoConexion(), Conexion::Cerrada);  // and nothing is tried
}

}  // namespace
}  // namespace zunel
