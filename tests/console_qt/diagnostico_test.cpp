// The "Diagnostico" window on the real engine, with scripted lines: the tables' contents,
// sorting, Copiar, the refresh only while on show, the frame monitor, and its menu entry.
#include <QCheckBox>
#include <QClipboard>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include "console/qt/filas_diagnostico.h"
#include "console/qt/ventana_diagnostico.h"
#include "tests/console_qt/apoyo_ventana.h"
#include "tests/support/fakes.h"
#include "tests/support/linea_falsa.h"
#include "tests/support/sincrono.h"
#include "tests/support/tramas_prueba.h"

namespace zunel::prueba {
namespace {

QString Hex(const Bytes& trama) {
  return QString::fromStdString(TextoHex(trama));
}

class Diagnostico : public ::testing::Test {
 protected:
  Diagnostico() {
    motor.estado.ValorFalsoDesde = 9999;
    motor.controles.Textcom = {"/dev/pts/90", "/dev/pts/91"};
    motor.puertos.AbrirPuerto(0);
    motor.puertos.AbrirPuerto(1);
  }

  // Module 5: one good point reading; 7: a good read and an exception; 253: silent.
  void Leer() {
    l0.respuestas.push_back(ConCrc({5, 3, 2, 0x00, 0xD7}));
    EXPECT_EQ(prueba::LeerPunto(motor.lector, 5, 3, 1), 215);
    l0.respuestas.push_back(ConCrc({7, 3, 2, 0x00, 0x10}));
    EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 7, 256, 1), 16);
    l0.respuestas.push_back(ConCrc({7, 0x83, 0x02}));
    EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 7, 256, 1), -555);
    EXPECT_EQ(prueba::LeerRegistro(motor.maestro, 253, 256, 1), -555);
  }

  template <class T>
  T* Buscar(const char* nombre) {
    T* objeto = ventana.findChild<T*>(nombre);
    EXPECT_NE(objeto, nullptr) << nombre;
    return objeto;
  }
  QAbstractItemModel* Modelo(const char* tabla) { return Buscar<QTableView>(tabla)->model(); }
  // The first `n` cells of each row, as shown.
  static std::vector<QStringList> Filas(const QAbstractItemModel* m, int n) {
    std::vector<QStringList> filas;
    for (int f = 0; f < m->rowCount(); ++f) {
      QStringList celdas;
      for (int c = 0; c < n; ++c) celdas << m->index(f, c).data().toString();
      filas.push_back(celdas);
    }
    return filas;
  }

  LineaFalsa l0, l1;
  InterfazFalsa ui;
  RelojPrueba reloj;
  ProcesosFalsos procesos;
  PasosCiclo pasos;
  MotorAdquisicion motor{{&l0, &l1}, ui, reloj, procesos, pasos, "/nonexistent"};
  VentanaDiagnostico ventana{motor, reloj};
};

TEST_F(Diagnostico, TheTableShowsEachModuleSortedAsAskedAndCopiesAsShown) {
  Leer();
  ventana.show();  // a first refresh comes with the showing
  QAbstractItemModel* modulos = Modelo("tablaModulos");
  // Module, line, slave, types, requests, good, no reply, short, CRC, other, exceptions, code.
  const std::vector<QStringList> esperadas = {
      {"5", "1", "5", "Analogo sin CRC", "1", "1", "0", "0", "0", "0", "0", ""},
      {"7", "1", "7", "", "2", "1", "0", "0", "0", "0", "1", "2"},
      {"253", "2", "3", "", "1", "0", "1", "0", "0", "0", "0", ""},
  };
  EXPECT_EQ(Filas(modulos, 12), esperadas);
  EXPECT_EQ(modulos->index(0, 17).data().toString(), "215");        // the last value
  EXPECT_FALSE(modulos->index(0, 16).data().toString().isEmpty());  // the last good reply
  EXPECT_TRUE(modulos->index(2, 16).data().toString().isEmpty());

  // Numbers sort as numbers, whatever the column; where modules tie, the first is named.
  QTableView* tabla = Buscar<QTableView>("tablaModulos");
  struct Caso {
    int columna;
    Qt::SortOrder orden;
    QStringList modulos;
  } casos[] = {{4, Qt::DescendingOrder, {"7"}},
               {6, Qt::DescendingOrder, {"253"}},
               {10, Qt::DescendingOrder, {"7"}},
               {0, Qt::DescendingOrder, {"253", "7", "5"}},
               {0, Qt::AscendingOrder, {"5", "7", "253"}}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.columna);
    tabla->sortByColumn(c.columna, c.orden);
    QStringList orden;
    for (const auto& fila : Filas(modulos, 1)) orden << fila[0];
    EXPECT_EQ(orden.mid(0, c.modulos.size()), c.modulos);
  }

  tabla->sortByColumn(4, Qt::DescendingOrder);
  Buscar<QPushButton>("cmdCopiar")->click();
  const QStringList lineas = QApplication::clipboard()->text().split('\n');
  ASSERT_GE(lineas.size(), 8);
  EXPECT_EQ(lineas[0], CabecerasModulos().join('\t'));
  EXPECT_TRUE(lineas[1].startsWith("7\t1\t7\t\t2\t1\t0\t0\t0\t0\t1\t2\t0\t"))
      << lineas[1].toStdString();
  EXPECT_TRUE(lineas[3].startsWith("253\t2\t3\t")) << lineas[3].toStdString();
  EXPECT_EQ(lineas[4], "");
  EXPECT_EQ(lineas[5], CabecerasLineas().join('\t'));
  EXPECT_TRUE(lineas[6].startsWith("1\t/dev/pts/90\tsi\t")) << lineas[6].toStdString();

  Buscar<QPushButton>("cmdReiniciar")->click();
  EXPECT_EQ(modulos->rowCount(), 0);
}

TEST_F(Diagnostico, ItReadsTheCountersOnlyWhileOnShow) {
  QTimer* refresco = Buscar<QTimer>("tmrRefresco");
  EXPECT_FALSE(refresco->isActive());
  ventana.show();
  EXPECT_TRUE(refresco->isActive());
  EXPECT_EQ(refresco->interval(), 1000);
  EXPECT_EQ(Modelo("tablaModulos")->rowCount(), 0);
  Leer();
  QMetaObject::invokeMethod(refresco, "timeout");
  EXPECT_EQ(Modelo("tablaModulos")->rowCount(), 3);
  EXPECT_TRUE(Buscar<QLabel>("lblVentanas")->text().contains("ventana_lectura 70 ms"));
  ventana.close();
  EXPECT_FALSE(refresco->isActive());

  // Lines: their port, whether open, their reopens and why the last open failed.
  l1.puedeAbrir = false;
  motor.puertos.ReabrirPuerto(1);
  ventana.Refrescar();
  const auto lineas = Filas(Modelo("tablaLineas"), 7);
  EXPECT_EQ(lineas[1][1], "/dev/pts/91");
  EXPECT_EQ(lineas[1][2], "no");
  EXPECT_EQ(lineas[1][6], "1");
  EXPECT_EQ(lineas[0][6], "0");
}

// A line beyond the module panel's two shows once it is set, with its kind and state; a gateway
// line tells where its connection stands.
TEST_F(Diagnostico, EachSetLineShowsItsKindAndState) {
  class LineaGateway : public LineaFalsa {
   public:
    TipoLinea Tipo() const override { return TipoLinea::RtuTcp; }
    std::string EstadoTexto() const override {
      return "Sin conexion: Conexion rechazada (reintento en 4 s)";
    }
  } gateway;
  LineaFalsa a, b;
  auto m = std::make_unique<MotorAdquisicion>(Puertos::Lineas{&a, &b, &gateway}, ui, reloj,
                                              procesos, pasos, "/nonexistent");
  m->controles.Textcom = {"/dev/pts/90", ""};
  FilasTabla filas = FilasLineas(*m, reloj.Ahora());
  ASSERT_EQ(filas.size(), 2u);  // lines 1 and 2, the second unused
  m->controles.Textcom[2] = "rtu+tcp://192.168.10.21:4001";
  filas = FilasLineas(*m, reloj.Ahora());
  ASSERT_EQ(filas.size(), 3u);
  const int columnas = CabecerasLineas().size();
  ASSERT_EQ(static_cast<int>(filas[2].size()), columnas);
  EXPECT_EQ(filas[2][0].texto, "3");
  EXPECT_EQ(filas[2][1].texto, "rtu+tcp://192.168.10.21:4001");
  EXPECT_EQ(filas[2][columnas - 2].texto, "RTU sobre TCP");
  EXPECT_EQ(filas[2][columnas - 1].texto, "Sin conexion: Conexion rechazada (reintento en 4 s)");
  EXPECT_EQ(filas[0][columnas - 2].texto, "Serie");
}

TEST_F(Diagnostico, TheMonitorShowsFiltersAndSavesTheFrames) {
  ventana.show();
  Buscar<QTabWidget>("pestanas")->setCurrentIndex(VentanaDiagnostico::kPestanaMonitor);
  Leer();
  ventana.Refrescar();
  QAbstractItemModel* tramas = Modelo("tablaTramas");
  EXPECT_EQ(tramas->rowCount(), 0);  // off by default

  Buscar<QCheckBox>("chkMonitor")->click();
  EXPECT_TRUE(motor.diagnostico.monitor.Activo());
  Leer();
  // The frames are read while their page is on show only.
  Buscar<QTabWidget>("pestanas")->setCurrentIndex(0);
  ventana.Refrescar();
  EXPECT_EQ(tramas->rowCount(), 0);
  Buscar<QTabWidget>("pestanas")->setCurrentIndex(VentanaDiagnostico::kPestanaMonitor);
  EXPECT_EQ(tramas->rowCount(), 8);
  Buscar<QSpinBox>("txtFiltroModulo")->setValue(7);
  const std::vector<QStringList> siete = {
      {"1", "->", "7", Hex(ConCrc({7, 3, 1, 0, 0, 1})), ""},
      {"1", "<-", "7", Hex(ConCrc({7, 3, 2, 0, 0x10})), "correcta"},
      {"1", "->", "7", Hex(ConCrc({7, 3, 1, 0, 0, 1})), ""},
      {"1", "<-", "7", Hex(ConCrc({7, 0x83, 2})), "excepcion 2"},
  };
  std::vector<QStringList> vistas;
  for (int f = 0; f < tramas->rowCount(); ++f) {
    QStringList celdas;
    for (int c = 1; c < 6; ++c) celdas << tramas->index(f, c).data().toString();
    vistas.push_back(celdas);
  }
  EXPECT_EQ(vistas, siete);

  QTemporaryDir carpeta;
  const QString ruta = carpeta.filePath("tramas.txt");
  ASSERT_TRUE(ventana.GuardarTramas(ruta));
  QFile archivo(ruta);
  ASSERT_TRUE(archivo.open(QIODevice::ReadOnly));
  const QStringList guardadas = QString::fromUtf8(archivo.readAll()).split('\n');
  ASSERT_EQ(guardadas.size(), 6);  // the header, the four frames of module 7, the last newline
  EXPECT_EQ(guardadas[0], "ms\tlinea\tsentido\tmodulo\tbytes\tveredicto");
  EXPECT_TRUE(guardadas[4].endsWith("\t1\t<-\t7\t" + siete[3][3] + "\texcepcion 2"));
  EXPECT_FALSE(ventana.GuardarTramas(carpeta.filePath("no/existe/tramas.txt")));

  // A folder to keep a picture of the window in, when asked.
  const QString capturas = qEnvironmentVariable("ZUNEL_CAPTURAS");
  if (!capturas.isEmpty()) {
    ventana.resize(1750, 520);
    Buscar<QSpinBox>("txtFiltroModulo")->setValue(0);
    Buscar<QTabWidget>("pestanas")->setCurrentIndex(0);
    EXPECT_TRUE(ventana.grab().save(capturas + "/diagnostico_modulos.png"));
    Buscar<QTabWidget>("pestanas")->setCurrentIndex(1);
    EXPECT_TRUE(ventana.grab().save(capturas + "/diagnostico_monitor.png"));
  }
}

TEST_F(VentanaPrueba, ElMenuProgramaAbreElDiagnostico) {
  auto* diagnostico = new QWidget;
  ventana.FijarDiagnostico(diagnostico);
  EXPECT_EQ(diagnostico->parent(), &ventana);
  EXPECT_TRUE(diagnostico->isWindow());
  EXPECT_FALSE(diagnostico->isVisible());
  QAction* entrada = Buscar<QAction>("mnudiagnostico");
  EXPECT_EQ(TextoDe(entrada), "Diagnostico");
  EXPECT_TRUE(Buscar<QMenu>("mnuprograma")->actions().contains(entrada));
  entrada->trigger();
  EXPECT_TRUE(diagnostico->isVisible());
  EXPECT_TRUE(acciones.llamadas.empty());  // no logic runs: it only shows counters
}

}  // namespace
}  // namespace zunel::prueba
