// Writing the readings: the step limit, the statements, the time stamp, faults and reconnection.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/store/almacen_fixture.h"

namespace zunel {
namespace {

class Persistir : public prueba::Almacen {
 protected:
  // Loads the given points from the database, as a connection does.
  void Puntos(const std::vector<std::pair<int, int>>& puntos) {
    // Points load by type and then address, so the index used with Valor follows that order and
    // not the order of this list.
    for (auto [modulo, tipo] : puntos) base.Sensor(modulo, tipo, "S" + std::to_string(modulo));
    Conectar();
    ASSERT_EQ(estado.EstadoConexion, 1);
  }
  // Sorted as the load sorts, so row i here is point i of the table in memory.
  std::vector<std::string> Lecturas() {
    return base.Filas("select * from ZUNELLECTURAS order by LecturaDirtipo, LecturaDirModulo",
                      {"LecturaDirModulo", "LecturaDirtipo", "LecturaValor", "LecturaError"});
  }
  std::string Guardado(int i = 0) {
    auto filas = Lecturas();
    return filas.at(i).substr(filas.at(i).find(',', filas.at(i).find(',') + 1) + 1);
  }
};

// A value is compared with the last raw one, not with the last one stored. In the first case 80
// follows 52, a jump of 28, and is stored as 52 + 10 = 62. The first -555 then stores the last raw
// value, 80, and only a second in a row is stored as -555. In the second case the repeated 200 is
// no jump from the raw 200 before it, so it is stored whole although 60 was stored last.
TEST_F(Persistir, TheStepLimitFollowsTheRawHistory) {
  struct Caso {
    const char* nombre;
    int16_t tipo;
    bool reinicio;
    std::vector<int16_t> crudos, guardados;
  } casos[] = {
      {"limited jump, then held failure",
       1,
       false,
       {50, 52, 80, -555, -555},
       {50, 52, 62, 80, -555}},
      {"the limit is taken from the last raw value",
       1,
       false,
       {50, 50, 200, 200},
       {50, 50, 60, 200}},
      {"every type is limited by the cycle", 2, false, {50, 50, 200}, {50, 50, 60}},
      {"after a new point list only type 1 is limited",
       3,
       true,
       {50, 50, 200, -555},
       {50, 50, 200, 200}},
      {"after a new point list type 1 is limited", 1, true, {50, 50, 200}, {50, 50, 60}},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    // Without this the last raw value of one case would limit the first value of the next.
    estado.ReiniciarHistoria();
    motor.tabla.NumLecturas = 1;
    motor.tabla.Lecturas[0].DirTipo = c.tipo;
    std::vector<int16_t> guardados;
    for (int16_t crudo : c.crudos) {
      Valor(0) = crudo;
      // The second argument turns the step limit on: for every type in a cycle, and for type 1
      // alone after a new point list. Holding the last value at a first failure does not depend on
      // it, as the fourth case shows.
      guardados.push_back(persistencia().ValorGuardado(0, !c.reinicio || c.tipo == 1));
    }
    EXPECT_EQ(guardados, c.guardados);
  }
}

TEST_F(Persistir, WritesEveryPointTheTimeStampAndPostsIt) {
  Puntos({{5, 1}, {7, 3}});
  // The largest step stored per pass: the first point goes from 52 to 62 instead of 80, the second
  // from 53 to 63 instead of 81.
  estado.DiferenciaMinima = 10;
  for (int16_t v : {50, 52, 80}) {
    Valor(0) = v;
    Valor(1) = static_cast<int16_t>(v + 1);
    motor.tabla.Lecturas[1].Errores = 2;
    persistencia().GuardarLecturas();
  }
  EXPECT_EQ(Lecturas(), (std::vector<std::string>{"5,1,62,0", "7,3,63,2"}));
  // Three passes leave a single row, because the stamp is updated in place.
  EXPECT_EQ(base.Filas("select * from ZUNELULTIMAFECHA",
                       {"UltimaFechaID", "UltimaFechaDia", "UltimaFechaMes", "UltimaFechaAno",
                        "UltimaFechaHor", "UltimaFechaMin", "UltimaFechaSeg"}),
            (std::vector<std::string>{"1,17,12,2026,9,5,3"}));
  ASSERT_EQ(base.publicadas.size(), 3u);
  EXPECT_EQ(base.publicadas[0].segundo, 3);
}

TEST_F(Persistir, TheTimeStampStatementKeepsItsFormPerEngine) {
  FechaHora f{2026, 12, 17, 9, 5, 3, 0};
  Conectar();
  // The whole text is compared, runs of spaces included, so a change of layout alone fails here.
  EXPECT_EQ(persistencia().SentenciaFecha(f),
            "Update ZUNELULTIMAFECHA    SET [UltimaFechaID] = 1      ,[UltimaFechaDia] = 17      "
            ",[UltimaFechaMes] = 12"
            "      ,[UltimaFechaAno] = 2026      ,[UltimaFechaHor] = 9      ,[UltimaFechaMin] = 5"
            "      ,[UltimaFechaSeg] = 3 WHERE [UltimaFechaID]=1");
}

TEST_F(Persistir, ASimulatedDigitalPointOnlyReachesTheLiveTable) {
  estado.GrabarEnAccess = true;
  // Both modules are above 100, so both points are simulated.
  motor.estado.ValorFalsoDesde = 100;
  Puntos({{120, 2}, {121, 1}});  // loaded by type: 121 first
  Valor(0) = 170;
  Valor(1) = 223;
  persistencia().GuardarLecturas();
  // The type 1 point is stored like a real reading, while the type 2 point keeps the 0 it was
  // inserted with.
  EXPECT_EQ(Lecturas(), (std::vector<std::string>{"121,1,170,0", "120,2,0,0"}));
  BaseDatosQt vivo;
  ParametrosConexion p{"SQLite", "", "", "", "access.db", "", carpeta.Ruta(), EsquemaBase::Vivo};
  ASSERT_TRUE(vivo.Abrir(p, std::chrono::seconds(5)));
  // 1280 is the register code the live table gives to type 2.
  auto r = vivo.Consultar(
      "select valor, fecha from temperaturas_actuales where slave = 120 and address = 1280");
  ASSERT_TRUE(r && !r->Fin());
  EXPECT_EQ(r->Texto("valor"), "223");
  EXPECT_EQ(r->Texto("fecha"), "17-12-2026 09:05:03");
}

TEST_F(Persistir, AnEmptyTableStillStampsAndPosts) {
  Conectar();
  reloj.hora.segundo = 44;
  persistencia().GuardarLecturas();
  EXPECT_EQ(base.Filas("select UltimaFechaSeg from ZUNELULTIMAFECHA", {"UltimaFechaSeg"}),
            (std::vector<std::string>{"44"}));
  EXPECT_EQ(base.publicadas.size(), 1u);
  // The result is the text of the fault, so an empty one means the save went well, here with no
  // points at all.
  EXPECT_FALSE(persistencia().ReiniciarLecturas());
}

TEST_F(Persistir, NotConnectedLogsAndMeetsNoFault) {
  motor.tabla.NumLecturas = 2;
  persistencia().GuardarLecturas();
  // Two points give three entries, one more than the points, and the date is still posted.
  EXPECT_EQ(Contar("No esta conectado y no se guardo dato"), 3);
  EXPECT_EQ(estado.EstadoConexion, 0);  // no reconnection attempted
  EXPECT_EQ(base.publicadas.size(), 1u);
}

TEST_F(Persistir, ALockedDatabaseReconnectsAndTheNextPassWritesEveryPoint) {
  Puntos({{5, 1}, {6, 1}});
  // The transaction stays open during the whole pass, so the save fails while the reconnection,
  // which has to read the points, still succeeds.
  ASSERT_TRUE(base.otra.IniciarTransaccion());  // another writer holds the file
  Valor(0) = 111;
  Valor(1) = 222;
  persistencia().GuardarLecturas();
  EXPECT_TRUE(base.publicadas.empty());
  base.otra.Deshacer();
  EXPECT_EQ(estado.EstadoConexion, 1);  // the reconnection reloaded the points

  // Set again because the reconnection loaded the table anew and replaced the values.
  Valor(0) = 111;
  Valor(1) = 222;
  persistencia().GuardarLecturas();
  EXPECT_EQ(Lecturas(), (std::vector<std::string>{"5,1,111,0", "6,1,222,0"}));
  EXPECT_EQ(base.publicadas.size(), 1u);
}

TEST_F(Persistir, AnExportFileThatCannotBeWrittenReconnectsKeepingThePointsWritten) {
  Puntos({{5, 1}});
  controles.CheckSAF = true;
  // A folder with the export file's name keeps the file from being opened for writing, whatever
  // the permissions.
  std::filesystem::create_directory(carpeta / "saf.dat");
  Valor(0) = 77;
  persistencia().GuardarLecturas();
  // The points are written before the export file, so a failed export does not undo them.
  EXPECT_EQ(Lecturas(), (std::vector<std::string>{"5,1,77,0"}));
  EXPECT_TRUE(base.publicadas.empty());  // the pass ended at the fault
  EXPECT_EQ(estado.EstadoConexion, 1);
}

TEST_F(Persistir, ANewPointListReplacesTheTableOrNothingAtAll) {
  Puntos({{5, 1}, {6, 1}});
  motor.tabla.NumLecturas = 3;
  motor.tabla.Lecturas[2] = Lectura{8, 2, 1, 0, ""};
  ASSERT_TRUE(motor.registro.AbrirArchivoLog());
  EXPECT_EQ(persistencia().ReiniciarLecturas(), std::nullopt);
  EXPECT_EQ(Lecturas(), (std::vector<std::string>{"5,1,0,0", "6,1,0,0", "8,2,1,0"}));
  // The values of the three points, in table order, go to the log as one entry.
  EXPECT_EQ(Contar(") 0,0,1,\r\n"), 1);

  // The trigger refuses only module 99, which is put second of three. The old rows are gone and
  // the first new one is in when the fault comes, so the check at the end passes only if the whole
  // replacement is rolled back.
  base.Sql(
      "create trigger rechazo before insert on ZUNELLECTURAS when new.LecturaDirModulo = 99 "
      "begin select raise(abort, 'rechazado'); end");
  motor.tabla.Lecturas[1].DirModulo = 99;
  auto falla = persistencia().ReiniciarLecturas();
  ASSERT_TRUE(falla);
  EXPECT_NE(falla->find("rechazado"), std::string::npos);
  EXPECT_EQ(Lecturas(), (std::vector<std::string>{"5,1,0,0", "6,1,0,0", "8,2,1,0"}));
}

// What the start-up will not load: a point of the table without its sensor row.
TEST_F(Persistir, APointWithoutASensorRowIsFoundBeforeItIsLost) {
  Puntos({{5, 1}});
  motor.tabla.NumLecturas = 2;
  // Added in memory only, so neither database table knows 8/2 yet.
  motor.tabla.Lecturas[1] = Lectura{8, 2, 1, 0, ""};
  EXPECT_EQ(persistencia().PuntosSinSensor(), (std::vector<std::pair<int16_t, int16_t>>{{8, 2}}));
  // The embedded database's save gives it one.
  EXPECT_EQ(persistencia().ReiniciarLecturas(), std::nullopt);
  // The save added the missing sensor row, so the next load will find the point in the join.
  EXPECT_TRUE(persistencia().PuntosSinSensor().empty());
}

}  // namespace
}  // namespace zunel
