/*
 * Keeps two connections open on one SQLite file and checks what each may do while the other reads,
 * writes or holds a transaction. A test changes data through nuestra_ and mostly counts rows
 * through otra_, so that only committed work is seen. The later tests take the file itself away or
 * make it read-only under an open connection. After each failure the same object must work again,
 * at once or after another Abrir.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/db/sqlite_prueba.h"

namespace zunel {
namespace {

using prueba::CarpetaTemporal;
using prueba::Columna;
using prueba::ParametrosSqlite;
using Valores = std::vector<std::string>;

const char* kInsertar =
    "INSERT INTO ZUNELLECTURAS ([LecturaDirModulo],[LecturaDirtipo],[LecturaValor],"
    "[LecturaError])  Values (5,1,50,0)";
const char* kContar = "SELECT count(*) AS n FROM ZUNELLECTURAS";

// Ours and another program's connection to the same file.
class ConcurrenciaTest : public testing::Test {
 protected:
  // Opened one after the other, so otra_ finds the file that nuestra_ has just made. A fatal
  // failure here keeps the test body from running.
  void SetUp() override {
    ASSERT_TRUE(nuestra_.Abrir(Parametros(), std::chrono::seconds(120))) << nuestra_.UltimoError();
    ASSERT_TRUE(otra_.Abrir(Parametros(), std::chrono::seconds(120))) << otra_.UltimoError();
  }
  ParametrosConexion Parametros() const { return ParametrosSqlite(carpeta_.Ruta()); }
  // Declared before the connections, so it is destroyed after them.
  CarpetaTemporal carpeta_;
  BaseDatosQt nuestra_, otra_;
};

TEST_F(ConcurrenciaTest, ConfirmarGuardaYDeshacerDescarta) {
  // The order matters because the file is shared by both passes: the rollback must count 0 first,
  // then the commit counts 1. Committing first would leave a row and the rollback pass would also
  // count 1.
  for (const bool confirmar : {false, true}) {
    ASSERT_TRUE(nuestra_.IniciarTransaccion()) << nuestra_.UltimoError();
    ASSERT_TRUE(nuestra_.Ejecutar(kInsertar));
    if (confirmar) {
      EXPECT_TRUE(nuestra_.Confirmar()) << nuestra_.UltimoError();
    } else {
      nuestra_.Deshacer();
    }
    EXPECT_EQ(Columna(otra_, kContar, "n"), Valores{confirmar ? "1" : "0"});
  }
}

TEST_F(ConcurrenciaTest, UnLectorConTransaccionNoImpideConfirmar) {
  // A plain BEGIN is deferred: it takes no lock and no snapshot until the first read, which is why
  // the count follows at once.
  ASSERT_TRUE(otra_.Ejecutar("BEGIN"));
  ASSERT_EQ(Columna(otra_, kContar, "n"), Valores{"0"});  // holds its read snapshot from here
  ASSERT_TRUE(nuestra_.IniciarTransaccion()) << nuestra_.UltimoError();
  ASSERT_TRUE(nuestra_.Ejecutar(kInsertar));
  EXPECT_TRUE(nuestra_.Confirmar()) << nuestra_.UltimoError();
  // Still 0 although the commit went through: in WAL mode a reader keeps the state of its first
  // read until its own transaction ends.
  EXPECT_EQ(Columna(otra_, kContar, "n"), Valores{"0"});
  ASSERT_TRUE(otra_.Ejecutar("COMMIT"));
  EXPECT_EQ(Columna(otra_, kContar, "n"), Valores{"1"});
}

TEST_F(ConcurrenciaTest, OtroEscritorHaceFallarLaPasadaSinDejarNadaAbierto) {
  ASSERT_TRUE(otra_.IniciarTransaccion());
  // The refusal comes at the start, not at the first write, so the transaction must claim the
  // write lock when it begins. A deferred BEGIN would succeed here.
  EXPECT_FALSE(nuestra_.IniciarTransaccion());
  EXPECT_NE(nuestra_.UltimoError().find("locked"), std::string::npos) << nuestra_.UltimoError();
  EXPECT_FALSE(nuestra_.Ejecutar(kInsertar));
  EXPECT_FALSE(nuestra_.Confirmar());
  otra_.Deshacer();

  ASSERT_TRUE(nuestra_.IniciarTransaccion()) << nuestra_.UltimoError();
  ASSERT_TRUE(nuestra_.Ejecutar(kInsertar));
  EXPECT_TRUE(nuestra_.Confirmar()) << nuestra_.UltimoError();
  // Exactly 1: the insert refused while the lock was held left nothing behind.
  EXPECT_EQ(Columna(otra_, kContar, "n"), Valores{"1"});
}

TEST_F(ConcurrenciaTest, UnConfirmarFallidoSeDeshaceYSueltaElArchivo) {
  // A deferred foreign key is checked at COMMIT, which then fails and keeps the transaction.
  for (const char* sql :
       {"PRAGMA foreign_keys = ON", "CREATE TABLE padre (id INTEGER PRIMARY KEY)",
        "CREATE TABLE hijo (padre INTEGER REFERENCES padre(id) DEFERRABLE INITIALLY DEFERRED)"}) {
    ASSERT_TRUE(nuestra_.Ejecutar(sql)) << sql << ": " << nuestra_.UltimoError();
  }
  ASSERT_TRUE(nuestra_.IniciarTransaccion());
  ASSERT_TRUE(nuestra_.Ejecutar(kInsertar));
  // No padre has id 9, yet the insert succeeds, since the deferred key is checked only at COMMIT.
  ASSERT_TRUE(nuestra_.Ejecutar("INSERT INTO hijo VALUES (9)"));
  EXPECT_FALSE(nuestra_.Confirmar());
  EXPECT_NE(nuestra_.UltimoError().find("FOREIGN KEY"), std::string::npos)
      << nuestra_.UltimoError();

  // The reading was valid by itself but shares the transaction, so it goes too.
  EXPECT_EQ(Columna(nuestra_, kContar, "n"), Valores{"0"});
  ASSERT_TRUE(otra_.IniciarTransaccion()) << otra_.UltimoError();  // the write lock is free
  otra_.Deshacer();
  ASSERT_TRUE(nuestra_.IniciarTransaccion()) << nuestra_.UltimoError();
  EXPECT_TRUE(nuestra_.Confirmar()) << nuestra_.UltimoError();
}

TEST_F(ConcurrenciaTest, ConfirmarSinTransaccionFallaYNoEstorba) {
  EXPECT_FALSE(nuestra_.Confirmar());
  EXPECT_FALSE(nuestra_.UltimoError().empty());
  EXPECT_TRUE(nuestra_.IniciarTransaccion()) << nuestra_.UltimoError();
  EXPECT_TRUE(nuestra_.Confirmar()) << nuestra_.UltimoError();
}

// chmod alone does not stop root; the immutable flag does. Cleared again on destruction.
class SoloLectura {
 public:
  explicit SoloLectura(std::filesystem::path archivo) : archivo_(std::move(archivo)) {
    chmod(archivo_.c_str(), 0444);
    // Keeps whether the flag was really set, so that the destructor clears only what this object
    // did.
    if (geteuid() == 0) inmutable_ = Inmutable(true);
  }
  ~SoloLectura() {
    // The flag goes first, since an immutable file refuses a change of mode.
    if (inmutable_) Inmutable(false);
    chmod(archivo_.c_str(), 0644);
  }
  // Asks the system instead of relying on the constructor's calls: as root on a file system
  // without the flag, the file stays writable and this is false.
  bool Activa() const { return access(archivo_.c_str(), W_OK) != 0; }

 private:
  bool Inmutable(bool si) {
    // Reading is enough for the ioctls, and a 0444 or immutable file could not be opened for
    // writing.
    const int fd = open(archivo_.c_str(), O_RDONLY);
    if (fd < 0) return false;
    int banderas = 0;
    bool hecho = ioctl(fd, FS_IOC_GETFLAGS, &banderas) == 0;
    if (hecho) {
      // Changes one bit and keeps the others: 0x80000 becomes 0x80010 when set, and 0x80000 again
      // when cleared.
      banderas = si ? (banderas | FS_IMMUTABLE_FL) : (banderas & ~FS_IMMUTABLE_FL);
      hecho = ioctl(fd, FS_IOC_SETFLAGS, &banderas) == 0;
    }
    close(fd);
    return hecho;
  }
  std::filesystem::path archivo_;
  bool inmutable_ = false;
};

TEST_F(ConcurrenciaTest, ArchivoBorradoBajoLaConexion) {
  ASSERT_TRUE(nuestra_.IniciarTransaccion());
  ASSERT_TRUE(nuestra_.Ejecutar(kInsertar));
  // Linux keeps an unlinked file alive for those who have it open, so writes could still go
  // through to a file nobody can find. The commit must report this instead of succeeding.
  std::filesystem::remove(carpeta_ / "nodera.db");
  EXPECT_FALSE(nuestra_.Confirmar());
  EXPECT_NE(nuestra_.UltimoError().find("gone"), std::string::npos) << nuestra_.UltimoError();
  EXPECT_FALSE(nuestra_.Ejecutar(kInsertar));
  EXPECT_EQ(nuestra_.Consultar(kContar), nullptr);
  EXPECT_FALSE(nuestra_.IniciarTransaccion());

  // Reconnecting makes a new file with its tables.
  otra_.Cerrar();
  ASSERT_TRUE(nuestra_.Abrir(Parametros(), std::chrono::seconds(120))) << nuestra_.UltimoError();
  EXPECT_TRUE(nuestra_.Ejecutar(kInsertar)) << nuestra_.UltimoError();
  // 1 and not 2: the earlier insert belonged to the removed file.
  EXPECT_EQ(Columna(nuestra_, kContar, "n"), Valores{"1"});
}

TEST_F(ConcurrenciaTest, ArchivoDeSoloLecturaBajoLaConexion) {
  ASSERT_TRUE(nuestra_.Ejecutar(kInsertar));
  {
    SoloLectura solo(carpeta_ / "nodera.db");
    // Skipping returns from the test, and the destructor of solo still restores the file.
    if (!solo.Activa()) GTEST_SKIP() << "cannot make a file read-only here";
    // Mode bits are checked when a file is opened, and this connection opened it while writable;
    // the write must be refused all the same.
    EXPECT_FALSE(nuestra_.Ejecutar(kInsertar));
    EXPECT_NE(nuestra_.UltimoError().find("cannot be written"), std::string::npos)
        << nuestra_.UltimoError();
    EXPECT_FALSE(nuestra_.IniciarTransaccion());
    EXPECT_EQ(Columna(nuestra_, kContar, "n"), Valores{"1"});  // reading still works
    EXPECT_FALSE(nuestra_.Abrir(Parametros(), std::chrono::seconds(120)));
    EXPECT_NE(nuestra_.UltimoError().find("cannot be written"), std::string::npos)
        << nuestra_.UltimoError();
    // A failed Abrir leaves the object closed even though it was open before, so the test has to
    // open it again below.
    EXPECT_FALSE(nuestra_.EstaAbierta());
  }
  ASSERT_TRUE(nuestra_.Abrir(Parametros(), std::chrono::seconds(120))) << nuestra_.UltimoError();
  EXPECT_TRUE(nuestra_.Ejecutar(kInsertar)) << nuestra_.UltimoError();
}

}  // namespace
}  // namespace zunel
