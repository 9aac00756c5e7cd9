// QSerialPort as our serial line, on a pty whose other end the test holds.
#include "platform/qt/linea_serie_qt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <cerrno>
#include <cstring>
#include <functional>
#include <thread>

#include "platform/qt/serie_kernel.h"

namespace zunel {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

struct Pty : ::testing::Test {
  void SetUp() override {
    linea.AlRecibir([this] { ++avisos; });
    char nombre[128];
    ASSERT_EQ(openpty(&maestro, &esclavo, nombre, nullptr, nullptr), 0);
    termios t{};
    tcgetattr(esclavo, &t);
    cfmakeraw(&t);
    tcsetattr(esclavo, TCSANOW, &t);
    ruta = nombre;
  }
  void TearDown() override {
    if (maestro >= 0) close(maestro);
    if (esclavo >= 0) close(esclavo);
  }
  void Enviar(const Bytes& b) { ASSERT_EQ(write(maestro, b.data(), b.size()), ssize_t(b.size())); }
  Bytes Recibir(size_t n) {
    Bytes b(n);
    size_t leidos = 0;
    while (leidos < n) {
      ssize_t r = read(maestro, b.data() + leidos, n - leidos);
      if (r <= 0) break;
      leidos += size_t(r);
    }
    b.resize(leidos);
    return b;
  }

  // Runs the event loop until `listo`; false when it still does not hold after `limite`.
  static bool CorrerHasta(const std::function<bool()>& listo,
                          std::chrono::milliseconds limite = 2s) {
    const auto fin = std::chrono::steady_clock::now() + limite;
    QTimer latido;  // wakes the loop, so that the limit is seen
    latido.start(5);
    while (!listo()) {
      if (std::chrono::steady_clock::now() >= fin) return false;
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
  }
  // What arrives until there are `n` bytes, taken as each arrival is announced.
  Bytes Tomar(size_t n) {
    Bytes r;
    CorrerHasta([&] {
      linea.LeerDisponible(r);
      return r.size() >= n;
    });
    return r;
  }

  int maestro = -1, esclavo = -1;
  std::string ruta;
  LineaSerieQt linea;
  int avisos = 0;
};

TEST_F(Pty, OpensWithItsSettingsAndCarriesBytesBothWays) {
  // A pty keeps 8 data bits without parity; other framings are for real ports.
  ASSERT_TRUE(linea.Abrir(ruta, "19200,N,8,1"));
  EXPECT_EQ(linea.Config().baudios, 19200);
  const Bytes pedido{1, 3, 1, 0, 0, 1, 0x85, 0xF6};
  ASSERT_TRUE(linea.Escribir(pedido));
  EXPECT_EQ(Recibir(8), pedido);

  // A reply in two pieces: each arrival is announced on the event loop and taken as it is.
  std::thread peer([&] {
    Enviar({1, 3, 2});
    std::this_thread::sleep_for(20ms);
    Enviar({0, 215, 0x12, 0x34});
  });
  Bytes respuesta = Tomar(7);
  peer.join();
  EXPECT_EQ(respuesta, (Bytes{1, 3, 2, 0, 215, 0x12, 0x34}));
  EXPECT_GE(avisos, 2);
}

TEST_F(Pty, TakesWhatHasArrivedAndNothingMore) {
  ASSERT_TRUE(linea.Abrir(ruta, "9600,N,8,1"));
  Enviar({9, 9, 9});
  ASSERT_TRUE(CorrerHasta([&] { return avisos > 0; }));
  Bytes r;
  linea.LeerDisponible(r);
  EXPECT_EQ(r, (Bytes{9, 9, 9}));
  linea.LeerDisponible(r);
  EXPECT_EQ(r.size(), 3u);
  // An empty aviso stops the announcements.
  linea.AlRecibir({});
  const int vistos = avisos;
  Enviar({8});
  EXPECT_EQ(Tomar(1), (Bytes{8}));
  EXPECT_EQ(avisos, vistos);
}

TEST_F(Pty, DiscardingDropsWhatWasReceivedAndSaysWhatItWas) {
  ASSERT_TRUE(linea.Abrir(ruta, "9600,N,8,1"));
  // Some bytes already taken into the port's own buffer (announced, not read), some still in
  // the kernel's.
  Enviar({1, 2});
  ASSERT_TRUE(CorrerHasta([&] { return avisos > 0; }));
  Enviar({3, 4});
  std::this_thread::sleep_for(20ms);  // for the pty to pass them on
  Bytes descartados;
  EXPECT_EQ(linea.DescartarEntrada(descartados), 4u);
  EXPECT_EQ(descartados, (Bytes{1, 2, 3, 4}));
  EXPECT_EQ(linea.DescartarEntrada(descartados), 0u);
  Enviar({5});
  EXPECT_EQ(Tomar(1), (Bytes{5}));
}

TEST_F(Pty, SettingsThatCannotBeAppliedLeaveTheLineClosed) {
  for (const char* ajustes : {"9600,X,8,1", "", "9600,N,8"}) {
    SCOPED_TRACE(ajustes);
    EXPECT_FALSE(linea.Abrir(ruta, ajustes));
    EXPECT_FALSE(linea.EstaAbierta());
    EXPECT_NE(linea.ErrorApertura().find("ajustes no validos"), std::string::npos);
  }
  EXPECT_FALSE(linea.Abrir("/dev/no-such-port", "9600,N,8,1"));
  EXPECT_NE(linea.ErrorApertura().find("/dev/no-such-port"), std::string::npos);
  EXPECT_FALSE(linea.Abrir("", "9600,N,8,1"));
  EXPECT_EQ(linea.ErrorApertura(), "sin puerto");
  ASSERT_TRUE(linea.Abrir(ruta, "9600,N,8,1"));
  EXPECT_EQ(linea.ErrorApertura(), "");
  linea.Cerrar();
  Bytes r;
  linea.LeerDisponible(r);
  EXPECT_TRUE(r.empty());
  EXPECT_FALSE(linea.Escribir(Bytes{1}));
}

TEST_F(Pty, TheKernelsLineModesAreRefusedAndTheLineStillCarriesBytes) {
  // A pty has neither low latency nor RS-485 mode: what pravik meets on an adapter without them.
  EXPECT_FALSE(PedirBajaLatencia(esclavo));
  EXPECT_EQ(ActivarModoRs485(esclavo), std::strerror(ENOTTY));
  EXPECT_FALSE(PedirBajaLatencia(-1));
  EXPECT_EQ(ActivarModoRs485(-1), std::strerror(EBADF));

  std::string razon;
  EXPECT_FALSE(linea.ActivarRs485(razon));
  EXPECT_EQ(razon, "la linea no esta abierta");
  ASSERT_TRUE(linea.Abrir(ruta, "9600,N,8,1"));
  EXPECT_FALSE(linea.ActivarRs485(razon));
  EXPECT_EQ(razon, std::strerror(ENOTTY));
  ASSERT_TRUE(linea.Escribir(Bytes{1, 3}));
  EXPECT_EQ(Recibir(2), (Bytes{1, 3}));
  Enviar({7, 8});
  EXPECT_EQ(Tomar(2), (Bytes{7, 8}));
}

TEST_F(Pty, ADeviceThatGoesAwayShowsAsClosed) {
  ASSERT_TRUE(linea.Abrir(ruta, "9600,N,8,1"));
  close(maestro);
  maestro = -1;
  close(esclavo);
  esclavo = -1;
  // The owner hears of it on the event loop, as of an arrival.
  EXPECT_TRUE(CorrerHasta([&] { return avisos > 0; }));
  Bytes r;
  linea.LeerDisponible(r);
  EXPECT_FALSE(linea.Escribir(Bytes{1, 2, 3}));
  EXPECT_FALSE(linea.EstaAbierta());
}

}  // namespace
}  // namespace zunel
