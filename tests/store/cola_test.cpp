// The write-back queue, written through the real master into simulated controllers.
#include <gtest/gtest.h>

#include "tests/store/base_prueba.h"
#include "tests/support/planta_en_linea.h"

namespace zunel {
namespace {

class Cola : public prueba::PlantaEnLinea {
 protected:
  void SetUp() override {
    PlantaEnLinea::SetUp();
    motor.puertos.Estado.AvisarCadaDesconexion = false;
    base.almacen.conexionBase.ConectarBaseDatos();
    ASSERT_EQ(base.almacen.estado.EstadoConexion, 1);
    for (uint8_t d : {3, 5, 7}) planta.AgregarControlador(0, d, 50, 20);
    planta.AgregarControlador(1, 5, 50, 20);
    motor.controles.TextDebug.clear();
  }
  void Encolar(const std::string& modulo, const std::string& memoria, const std::string& valor) {
    base.Sql("insert into zunelescrituras values (" + modulo + "," + memoria + "," + valor + ")");
  }
  // A whole pass, run on the event loop to its end.
  void Procesar() {
    Empezar();
    ASSERT_TRUE(prueba::CorrerHasta([&] { return !motor.estado.EscrituraEnCurso; }));
  }
  // Starts a pass and runs it until its first write is on line 0.
  void Empezar() {
    base.almacen.cola.ProcesarEscrituras();
    ASSERT_TRUE(prueba::CorrerHasta(
        [&] { return motor.maestro.Linea(0).EnTransaccion() || !motor.estado.EscrituraEnCurso; }));
  }
  std::vector<std::string> Entradas() const {
    std::vector<std::string> e;
    const auto& t = motor.controles.TextDebug;
    for (size_t p = 0, q; (q = t.find("\r\n", p)) != std::string::npos; p = q + 2)
      e.push_back(t.substr(p + 22, q - p - 22));
    return e;
  }
  std::vector<std::string> Cola_() {
    return base.Filas("select * from zunelescrituras order by rowid", {"escrituravalor"});
  }
  // The values of the write frames sent on line 0, in order.
  std::vector<int> Escritos() const {
    std::vector<int> v;
    for (const auto& t : planta.Tramas(0))
      if (t.size() > 8 && t[1] == 16) v.push_back(static_cast<int16_t>(t[7] << 8 | t[8]));
    return v;
  }

  prueba::BaseDePrueba base{motor, ui, reloj, carpeta.Ruta()};
};

TEST_F(Cola, WritesInModuleAndRegisterOrderAndEmptiesTheQueue) {
  // Writable parameters of the controllers, queued out of order.
  Encolar("7", "769", "'1'");
  Encolar("3", "876", "'2'");
  Encolar("3", "769", "'3'");
  Procesar();
  auto tramas = planta.Tramas(0);
  ASSERT_EQ(tramas.size(), 3u);
  auto registro = [](const std::vector<uint8_t>& t) { return t[2] * 256 + t[3]; };
  EXPECT_EQ((std::vector<int>{tramas[0][0], registro(tramas[0]), tramas[1][0], registro(tramas[1]),
                              tramas[2][0], registro(tramas[2])}),
            (std::vector<int>{3, 769, 3, 876, 7, 769}));
  EXPECT_EQ(planta.Registro(0, 3, 769), 3);
  EXPECT_EQ(Entradas(),
            (std::vector<std::string>{"Guardando dato 3[769]= 3", "Guardando dato 3[876]= 2",
                                      "Guardando dato 7[769]= 1"}));
  EXPECT_TRUE(Cola_().empty());
  EXPECT_FALSE(motor.estado.EscrituraEnCurso);
}

TEST_F(Cola, OnlyAWholeNumberIsWrittenRoundedToEven) {
  struct Caso {
    const char* sql;                 // the value as the queue's writer stores it
    std::optional<int16_t> escrito;  // nullopt: not written
    const char* entrada;             // the log entry
  } casos[] = {
      {"'12.5'", 12, "Guardando dato 5[769]= 12.5"},
      {"'13.5'", 14, "Guardando dato 5[769]= 13.5"},
      {"'-4.6'", -5, "Guardando dato 5[769]= -4.6"},
      {"' 40\t'", 40, "Guardando dato 5[769]=  40\\t"},
      {"'25e-1'", 2, "Guardando dato 5[769]= 25e-1"},
      {"x'3235'", 25, "Guardando dato 5[769]= 25"},  // a BLOB
      {"7.5", 8, "Guardando dato 5[769]= 7.5"},      // a REAL
      {"'abc'", std::nullopt, "Valor no numerico 5 769 abc"},
      {"''", std::nullopt, "Valor no numerico 5 769 "},
      {"NULL", std::nullopt, "Valor no numerico 5 769 "},
      {"'nan'", std::nullopt, "Valor no numerico 5 769 nan"},
      {"'inf'", std::nullopt, "Valor no numerico 5 769 inf"},
      {"'12,5'", std::nullopt, "Valor no numerico 5 769 12,5"},
      {"' 40xyz'", std::nullopt, "Valor no numerico 5 769  40xyz"},
      {"'12' || char(0) || '5'", std::nullopt, "Valor no numerico 5 769 12\\x005"},
      {"'40' || char(13, 10)", std::nullopt, "Valor no numerico 5 769 40\\r\\n"},
      {"x'31320035'", std::nullopt, "Valor no numerico 5 769 12\\x005"},
      {"'1e9'", std::nullopt, "Valor fuera de rango 5[769]= 1e9"},
      {"'-40000'", std::nullopt, "Valor fuera de rango 5[769]= -40000"},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sql);
    planta.FijarRegistro(0, 5, 769, 999);
    planta.OlvidarTramas();
    motor.controles.TextDebug.clear();
    Encolar("5", "769", c.sql);
    Procesar();
    EXPECT_EQ(planta.Registro(0, 5, 769), c.escrito.value_or(999));
    EXPECT_EQ(planta.Tramas(0).size(), c.escrito ? 1u : 0u);
    EXPECT_EQ(Entradas(), std::vector<std::string>{c.entrada});
    // Handled once and gone, whatever the value held.
    EXPECT_TRUE(Cola_().empty());
  }
}

TEST_F(Cola, AHandledRowDoesNotComeBack) {
  Encolar("5", "769", "x'3132'");
  Encolar("5", "876", "'3' || char(0)");
  Procesar();
  Encolar("5", "769", "'25'");
  Procesar();
  Procesar();
  EXPECT_EQ(planta.Registro(0, 5, 769), 25);
  EXPECT_EQ(Escritos(), (std::vector<int>{12, 25}));
  EXPECT_TRUE(Cola_().empty());
}

TEST_F(Cola, EqualRowsAreAllWrittenInTheOrderQueued) {
  for (const char* v : {"'5'", "'6'", "'5'"}) Encolar("5", "769", v);
  // Equal rows queued while the first write is on the line wait for the next pass.
  Empezar();
  ASSERT_TRUE(motor.estado.EscrituraEnCurso);
  Encolar("5", "769", "'5'");
  Encolar("5", "769", "'6'");
  ASSERT_TRUE(prueba::CorrerHasta([&] { return !motor.estado.EscrituraEnCurso; }));
  EXPECT_EQ(Cola_(), (std::vector<std::string>{"5", "6"}));
  Procesar();
  EXPECT_EQ(Escritos(), (std::vector<int>{5, 6, 5, 5, 6}));
  EXPECT_EQ(planta.Registro(0, 5, 769), 6);
  EXPECT_TRUE(Cola_().empty());
}

TEST_F(Cola, ALongQueueLeavesTheLineToTheCycleAfterASecond) {
  // Nobody answers at 9: every write waits out its whole reply window, and stays queued.
  base.Sql(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100) "
      "INSERT INTO zunelescrituras SELECT 9, 876, i FROM n");
  Procesar();
  EXPECT_FALSE(motor.estado.EscrituraEnCurso);
  const size_t atendidas = planta.Tramas(0).size();
  EXPECT_GE(atendidas, 1u);
  EXPECT_LT(atendidas, 20u);  // 100 would take 17 s of reply windows alone
  EXPECT_EQ(Cola_().size(), 100u);
  // The first rows go first each pass, and after their fourth try they make room for the rest.
  for (int pasada = 2; pasada <= ColaEscritura::kIntentosEscritura; ++pasada) Procesar();
  const auto quedan = Cola_();
  ASSERT_LT(quedan.size(), 100u);
  EXPECT_EQ(quedan.front(), std::to_string(100 - quedan.size() + 1));
  EXPECT_NE(motor.controles.TextDebug.find("Escritura descartada tras 4 intentos 9 876 1\r\n"),
            std::string::npos);
}

// A set point that got no reply is not lost at once: it is tried in the next passes, and only
// the fourth unanswered try removes it, said as urgent. A refused one goes at once.
TEST_F(Cola, AWriteWithoutAnswerStaysForFourPassesAndARefusedOneGoesAtOnce) {
  Encolar("255", "876", "'40'");     // line 1, slave 5
  Encolar("9", "876", "'40'");       // nobody there
  Encolar("'5abc'", "876", "'40'");  // not an address: nothing is sent to 5
  Encolar("'1.5'", "876", "'41'");   // not a whole address: not module 2 either
  Procesar();
  EXPECT_EQ(planta.Registro(1, 5, 876), 40);
  EXPECT_EQ(planta.Registro(0, 5, 876), 20);
  EXPECT_EQ(planta.Pedidos(0, 2), 0);
  EXPECT_EQ(Entradas(), (std::vector<std::string>{
                            "Guardando dato 1.5[876]= 41", "Escritura sin respuesta 1.5[876]= 41",
                            "Guardando dato 9[876]= 40", "Escritura sin respuesta 9[876]= 40",
                            "Guardando dato 255[876]= 40", "Guardando dato 5abc[876]= 40",
                            "Escritura sin respuesta 5abc[876]= 40"}));
  EXPECT_EQ(Cola_(), std::vector<std::string>{"40"});
  for (int pasada = 2; pasada < ColaEscritura::kIntentosEscritura; ++pasada) Procesar();
  EXPECT_EQ(Cola_(), std::vector<std::string>{"40"});
  motor.controles.TextDebug.clear();
  Procesar();
  EXPECT_EQ(Entradas(), (std::vector<std::string>{
                            "Guardando dato 9[876]= 40", "Escritura sin respuesta 9[876]= 40",
                            "Escritura descartada tras 4 intentos 9 876 40"}));
  EXPECT_TRUE(Cola_().empty());

  // A controller that answers with an exception refuses the value: removed the first time.
  planta.FijarFalla(0, 7, simplanta::Falla::Excepcion);
  Encolar("7", "876", "'30'");
  Procesar();
  EXPECT_TRUE(Cola_().empty());
}

TEST_F(Cola, AHugeValueIsCutInTheLog) {
  Encolar("5", "876", "'" + std::string(100000, '7') + "'");
  Procesar();
  const auto entradas = Entradas();
  ASSERT_EQ(entradas.size(), 1u);
  EXPECT_EQ(entradas[0], "Valor fuera de rango 5[876]= " + std::string(200, '7') + "\u2026");
}

TEST_F(Cola, AClosedLineKeepsTheRowsUntilTheirFourthTry) {
  linea0.Cerrar();
  motor.controles.Textcom[0].clear();
  Encolar("3", "876", "'1'");
  Encolar("5", "876", "'2'");
  Procesar();
  EXPECT_EQ(Entradas().size(), 4u);
  EXPECT_EQ(Cola_().size(), 2u);
  for (int pasada = 2; pasada <= ColaEscritura::kIntentosEscritura; ++pasada) Procesar();
  EXPECT_TRUE(Cola_().empty());
}

TEST_F(Cola, AnEmptyQueueDoesNothing) {
  Procesar();
  EXPECT_TRUE(Entradas().empty());
  EXPECT_TRUE(planta.Tramas(0).empty());
  EXPECT_FALSE(motor.estado.EscrituraEnCurso);
}

TEST_F(Cola, ARowQueuedDuringThePassWaitsForTheNext) {
  Encolar("3", "876", "'1'");
  Empezar();
  ASSERT_TRUE(motor.estado.EscrituraEnCurso);
  Encolar("7", "876", "'2'");
  ASSERT_TRUE(prueba::CorrerHasta([&] { return !motor.estado.EscrituraEnCurso; }));
  EXPECT_EQ(Cola_(), (std::vector<std::string>{"2"}));
  EXPECT_EQ(planta.Registro(0, 3, 876), 1);
  Procesar();
  EXPECT_EQ(planta.Registro(0, 7, 876), 2);
  EXPECT_TRUE(Cola_().empty());
}

TEST_F(Cola, TheEndingLeavesTheWriteOnTheLineAndTheRestQueued) {
  Encolar("3", "876", "'1'");
  Encolar("5", "876", "'2'");
  Empezar();
  ASSERT_TRUE(motor.estado.EscrituraEnCurso);
  motor.estado.Cerrando = true;
  motor.ciclo.Detener();
  ASSERT_TRUE(prueba::CorrerHasta([&] { return !motor.estado.EscrituraEnCurso; }));
  EXPECT_EQ(Cola_(), (std::vector<std::string>{"1", "2"}));
  EXPECT_TRUE(Entradas().empty());
}

TEST_F(Cola, ADatabaseThatIsGoneEndsThePassWithTheFlagClear) {
  base.almacen.contexto.Conexion.Cerrar();
  Procesar();
  EXPECT_FALSE(motor.estado.EscrituraEnCurso);
  EXPECT_TRUE(Entradas().empty());
}

}  // namespace
}  // namespace zunel
