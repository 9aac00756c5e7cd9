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
  void Procesar() { base.almacen.cola.ProcesarEscrituras(); }
  std::vector<std::string> Entradas() const {
    std::vector<std::string> e;
    const auto& t = motor.controles.TextDebug;
    for (size_t p = 0, q; (q = t.find("\r\n", p)) != std::string::npos; p = q + 2)
      e.push_back(t.substr(p + 22, q - p - 22));
    return e;
  }
  std::vector<std::string> Cola_() {
    return base.Filas("select * from zunelescrituras", {"escrituravalor"});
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

TEST_F(Cola, ValuesAreReadAsNumbersRoundedToEven) {
  struct Caso {
    const char* texto;
    std::optional<int16_t> escrito;  // nullopt: not written
  } casos[] = {{"'12.5'", 12},
               {"'13.5'", 14},
               {"'-4'", -4},
               {"'abc'", 0},
               {"''", 0},
               {"'1e9'", std::nullopt},
               {"'-40000'", std::nullopt},
               {"' 40 grados'", 40}};
  for (const auto& c : casos) {
    SCOPED_TRACE(c.texto);
    planta.FijarRegistro(0, 5, 769, 999);
    planta.OlvidarTramas();
    motor.controles.TextDebug.clear();
    Encolar("5", "769", c.texto);
    Procesar();
    EXPECT_EQ(planta.Registro(0, 5, 769), c.escrito.value_or(999));
    EXPECT_EQ(planta.Tramas(0).size(), c.escrito ? 1u : 0u);
    std::string valor = std::string(c.texto).substr(1, strlen(c.texto) - 2);
    EXPECT_EQ(Entradas(), (std::vector<std::string>{(c.escrito ? "Guardando dato 5[769]= "
                                                               : "Valor fuera de rango 5[769]= ") +
                                                    valor}));
    EXPECT_TRUE(Cola_().empty());
  }
}

TEST_F(Cola, AWriteWithoutAnswerIsReported) {
  Encolar("255", "876", "'40'");  // line 1, slave 5
  Encolar("9", "876", "'40'");    // nobody there
  Procesar();
  EXPECT_EQ(planta.Registro(1, 5, 876), 40);
  EXPECT_EQ(Entradas(), (std::vector<std::string>{"Guardando dato 9[876]= 40",
                                                  "Escritura sin respuesta 9[876]= 40",
                                                  "Guardando dato 255[876]= 40"}));
  EXPECT_TRUE(Cola_().empty());
}

TEST_F(Cola, AClosedLineStillLogsAndEmptiesTheQueue) {
  linea0.Cerrar();
  motor.controles.Textcom[0].clear();
  Encolar("3", "876", "'1'");
  Encolar("5", "876", "'2'");
  Procesar();
  EXPECT_EQ(Entradas().size(), 4u);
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
  bool encolada = false;
  ui.alProcesar = [&] {
    if (!encolada) {
      encolada = true;
      Encolar("7", "876", "'2'");
    }
  };
  Procesar();
  EXPECT_EQ(Cola_(), (std::vector<std::string>{"2"}));
  ui.alProcesar = nullptr;
  Procesar();
  EXPECT_EQ(planta.Registro(0, 7, 876), 2);
  EXPECT_TRUE(Cola_().empty());
}

TEST_F(Cola, ADatabaseThatIsGoneEndsThePassWithTheFlagClear) {
  base.almacen.contexto.Conexion.Cerrar();
  Procesar();
  EXPECT_FALSE(motor.estado.EscrituraEnCurso);
  EXPECT_TRUE(Entradas().empty());
}

}  // namespace
}  // namespace zunel
