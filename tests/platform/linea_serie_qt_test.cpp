// QSerialPort as our serial line, on a pty whose other end the test holds.
#include "platform/qt/linea_serie_qt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "platform/qt/serie_kernel.h"

namespace zunel {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<uint8_t>;

struct Pty : ::testing::Test {
  void SetUp() override {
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

  int maestro = -1, esclavo = -1;
  std::string ruta;
  LineaSerieQt linea;
};

TEST_F(Pty, OpensWithItsSettingsAndCarriesBytesBothWays) {
  // A pty keeps 8 data bits without parity; other framings are for real ports.
  ASSERT_TRUE(linea.Abrir(ruta, "19200,N,8,1"));
  EXPECT_EQ(linea.Config().baudios, 19200);
  const Bytes pedido{1, 3, 1, 0, 0, 1, 0x85, 0xF6};
  ASSERT_TRUE(linea.Escribir(pedido));
  EXPECT_EQ(Recibir(8), pedido);

  // A reply in two pieces is read by its length, not by a silence.
  std::thread peer([&] {
    Enviar({1, 3, 2});
    std::this_thread::sleep_for(20ms);
    Enviar({0, 215, 0x12, 0x34});
  });
  Bytes respuesta;
  linea.Leer(respuesta, 7, 500ms);
  peer.join();
  EXPECT_EQ(respuesta, (Bytes{1, 3, 2, 0, 215, 0x12, 0x34}));
}

TEST_F(Pty, ReadsWhatWasAlreadyWaitingAndStopsAtItsDeadline) {
  ASSERT_TRUE(linea.Abrir(ruta, "9600,N,8,1"));
  Enviar({9, 9, 9});
  std::this_thread::sleep_for(20ms);
  Bytes r;
  linea.Leer(r, 5, 60ms);
  EXPECT_EQ(r, (Bytes{9, 9, 9}));
  linea.Leer(r, 5, 30ms);
  EXPECT_EQ(r.size(), 3u);
}

TEST_F(Pty, DiscardingDropsWhatWasReceivedAndSaysWhatItWas) {
  ASSERT_TRUE(linea.Abrir(ruta, "9600,N,8,1"));
  // Some bytes already taken into the port's own buffer, some still in the kernel's.
  Enviar({1, 2});
  Bytes r;
  linea.Leer(r, 1, 200ms);
  Enviar({3, 4});
  std::this_thread::sleep_for(20ms);
  Bytes descartados;
  EXPECT_EQ(linea.DescartarEntrada(descartados), 3u);
  EXPECT_EQ(descartados, (Bytes{2, 3, 4}));
  EXPECT_EQ(linea.DescartarEntrada(descartados), 0u);
  Enviar({5});
  r.clear();
  linea.Leer(r, 1, 200ms);
  EXPECT_EQ(r, (Bytes{5}));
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
  linea.Leer(r, 7, 1000ms);  // closed: returns at once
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
  Bytes r;
  linea.Leer(r, 2, 500ms);
  EXPECT_EQ(r, (Bytes{7, 8}));
}

TEST_F(Pty, ADeviceThatGoesAwayShowsAsClosed) {
  ASSERT_TRUE(linea.Abrir(ruta, "9600,N,8,1"));
  close(maestro);
  maestro = -1;
  close(esclavo);
  esclavo = -1;
  Bytes r;
  linea.Leer(r, 7, 200ms);
  linea.Escribir(Bytes{1, 2, 3});
  EXPECT_FALSE(linea.EstaAbierta());
}

}  // namespace
}  // namespace zunel
