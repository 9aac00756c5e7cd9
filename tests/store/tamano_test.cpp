// The monthly size check, on the embedded database and, through the statements, SQL Server.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/store/almacen_fixture.h"

namespace zunel {
namespace {

// Database pages are 8 KB, so 20480 pages are 20480 * 8 / 1024 = 160 Mb, 1000 are 7.8125, shown as
// 7.8, and 20467 are about 159.898, shown as 159.9.
TEST(MegasDePaginas, OneDecimalHalvesToEven) {
  EXPECT_EQ(TamanoBase::MegasDePaginas(20480), 160);
  EXPECT_EQ(TamanoBase::MegasDePaginas(1000), 7.8);
  EXPECT_EQ(TamanoBase::MegasDePaginas(20467), 159.9);
  EXPECT_EQ(TamanoBase::MegasDeBytes(160.0 * 1024 * 1024), 160);
}

class Tamano : public prueba::Almacen {
 protected:
  void SetUp() override {
    Conectar();
    ASSERT_EQ(estado.EstadoConexion, 1);
    // Switched on beforehand so that a test can tell whether the check leaves the timer running.
    motor.controles.Timer1Habilitado = true;
    base.Sql("insert into ZUNELLECTURAS values (1,1,1,1)");  // the log exists and holds a frame
  }
  // SQLite keeps its write-ahead log beside the database, under the same name with "-wal" added.
  std::filesystem::path Log() const { return carpeta / "nodera.db-wal"; }
};

TEST_F(Tamano, ALogBelowTheLimitIsOnlyShown) {
  // Resizing gives the log the wanted length without writing that much data; the added bytes read
  // as zeros.
  std::filesystem::resize_file(Log(), static_cast<uintmax_t>(159.9 * 1024 * 1024));
  base.almacen.tamano.RevisarTamanoBase();
  EXPECT_EQ(controles.TextSizeDB[1], "159.9Mb de 160Mb");
  EXPECT_NE(controles.TextSizeDB[0].find("Mb de 2000Mb"), std::string::npos);
  // A truncating checkpoint would have left the log empty, so a remaining size shows that none
  // ran.
  EXPECT_GT(std::filesystem::file_size(Log()), 0u);
}

TEST_F(Tamano, ALogAtTheLimitIsCheckpointedAndTruncated) {
  // Exactly 160 Mb already triggers the work: the limit is inclusive. The row from SetUp must
  // reach the main database before the log is cut, which the final query confirms.
  std::filesystem::resize_file(Log(), 160 * 1024 * 1024);
  base.almacen.tamano.RevisarTamanoBase();
  EXPECT_EQ(controles.TextSizeDB[1], "160 -> 0Mb de 160Mb");
  EXPECT_EQ(std::filesystem::file_size(Log()), 0u);
  EXPECT_TRUE(motor.controles.Timer1Habilitado);
  EXPECT_EQ(base.Filas("select LecturaValor from ZUNELLECTURAS", {"LecturaValor"}),
            (std::vector<std::string>{"1"}));  // nothing lost
}

// SQL Server cannot run here: a stand-in answers the size queries and records the batch.
class ServidorDeTamanos : public BaseDatos {
 public:
  struct Resultado : ResultadoConsulta {
    std::vector<std::string> filas;
    size_t i = 0;
    bool Fin() const override { return i >= filas.size(); }
    // Returns true even past the last row, so a loop over this result has to stop on Fin.
    bool Siguiente() override { return ++i, true; }
    std::optional<std::string> Texto(std::string_view c) const override {
      if (Fin() || c != "size") return std::nullopt;
      return filas[i];
    }
  };
  bool Abrir(const ParametrosConexion&, std::chrono::seconds) override { return true; }
  void Cerrar() override {}
  bool EstaAbierta() const override { return true; }
  MotorBase Motor() const override { return MotorBase::SqlServer; }
  std::filesystem::path RutaArchivo() const override { return {}; }
  // Records the batch and the timer's state at that moment, then flips the flag that makes later
  // log queries report the smaller size.
  bool Ejecutar(const std::string& sql) override {
    ejecutadas.push_back(sql);
    if (timer1) timer1AlReducir.push_back(*timer1);
    reducida = true;
    return true;
  }
  bool EjecutarConValores(const std::string&,
                          const std::vector<std::optional<std::string>>&) override {
    return false;
  }
  std::unique_ptr<ResultadoConsulta> Consultar(const std::string& sql) override {
    consultas.push_back(sql);
    auto r = std::make_unique<Resultado>();
    // Both log queries contain this text. Before the batch the answer is 20480 pages (160 Mb),
    // afterwards 1536 (1536 * 8 / 1024 = 12 Mb). The extra rows, 5 and 99999, would spoil the
    // shown figures if more than the first row were used.
    if (sql.find("'LOG'") != std::string::npos)
      r->filas = reducida ? std::vector<std::string>{"1536"} : log;
    else
      r->filas = {"1000", "99999"};
    return r;
  }
  bool IniciarTransaccion() override { return true; }
  bool Confirmar() override { return true; }
  void Deshacer() override {}
  std::string UltimoError() const override { return {}; }

  std::vector<std::string> log{"20480", "5"};
  bool reducida = false;
  std::vector<std::string> consultas, ejecutadas;
  // Timer1's state while each statement runs: no cycle may start during the shrink.
  const bool* timer1 = nullptr;
  std::vector<bool> timer1AlReducir;
};

TEST(TamanoServidor, SendsTheStatementsAsTheyStand) {
  ServidorDeTamanos servidor;
  prueba::LineaFalsa l0, l1;
  prueba::InterfazFalsa ui;
  prueba::RelojPrueba reloj;
  prueba::ProcesosFalsos procesos;
  PasosCiclo pasos;
  MotorAdquisicion motor{{&l0, &l1}, ui, reloj, procesos, pasos, "/tmp"};
  ListaSaf saf;
  AlmacenDatos almacen{servidor, servidor, motor, saf, ui, reloj, "/tmp", nullptr};
  motor.controles.Timer1Habilitado = true;
  // Points at the engine's live flag, so each executed statement samples its current value, not a
  // copy taken here.
  servidor.timer1 = &motor.controles.Timer1Habilitado;
  almacen.tamano.RevisarTamanoBase();

  const std::string log =
      "SELECT size From sys.master_files WHERE DB_NAME(database_id) = 'nodera' and  "
      "type_desc='LOG' ";
  // The log is queried again at the end because the text shows its size before and after the
  // shrink.
  EXPECT_EQ(servidor.consultas,
            (std::vector<std::string>{log,
                                      "SELECT size From sys.master_files WHERE "
                                      "DB_NAME(database_id) = 'nodera' and type_desc='ROWS'",
                                      log}));
  // The order inside the batch matters: SIMPLE recovery lets the log be truncated without a log
  // backup, the shrink then releases the space, and FULL is restored last. The comparison is
  // exact, down to spaces and line breaks.
  EXPECT_EQ(servidor.ejecutadas,
            (std::vector<std::string>{
                "ALTER DATABASE [nodera] SET RECOVERY SIMPLE \r\nDBCC SHRINKFILE(N'nodera_log') "
                "\r\nEXEC sp_helpdb [nodera]\r\nALTER DATABASE [nodera] SET RECOVERY FULL \r\n"}));
  EXPECT_EQ(almacen.controles.TextSizeDB[0], "7.8Mb de 2000Mb");  // the first row only
  EXPECT_EQ(almacen.controles.TextSizeDB[1], "160 -> 12Mb de 160Mb");
  // A single false entry means one statement ran, with the timer off; the next check sees it on
  // again.
  EXPECT_EQ(servidor.timer1AlReducir, std::vector<bool>{false});
  EXPECT_TRUE(motor.controles.Timer1Habilitado);
}

}  // namespace
}  // namespace zunel
