/*
 * Builds a window with two pages, one for the module and line counters and one for the frame
 * monitor, and keeps it current. Each table model is given a function that gathers its rows from
 * the engine, so the window keeps no copy of the counters itself. Refrescar brings in new values;
 * the reset button, the monitor switch, the module filter and a change of page all end in it.
 * Copying takes the rows from the table models, while saving reads the monitor directly.
 */
#include "console/qt/ventana_diagnostico.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "console/qt/filas_diagnostico.h"
#include "console/qt/modelo_tabla.h"

namespace zunel {
namespace {

// The view is made without a parent and belongs to the page once a layout takes it in. Column
// widths follow the contents, so the operator cannot drag them.
QTableView* Tabla(const char* nombre, QAbstractItemModel* modelo) {
  auto* tabla = new QTableView;
  tabla->setObjectName(nombre);
  tabla->setModel(modelo);
  tabla->setSelectionBehavior(QAbstractItemView::SelectRows);
  tabla->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tabla->verticalHeader()->hide();
  tabla->verticalHeader()->setDefaultSectionSize(tabla->fontMetrics().height() + 6);
  tabla->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  return tabla;
}

QPushButton* Boton(const char* nombre, const char* texto) {
  auto* boton = new QPushButton(texto);
  boton->setObjectName(nombre);
  return boton;
}

}  // namespace

VentanaDiagnostico::VentanaDiagnostico(MotorAdquisicion& motor, Reloj& reloj, QWidget* padre)
    : VentanaRefrescada(padre), motor_(motor), reloj_(reloj) {
  setObjectName("frmDiagnostico");
  setWindowTitle("Diagnostico");
  // Closing it must never end the program, even while the main window is in the tray.
  setAttribute(Qt::WA_QuitOnClose, false);
  auto* columna = new QVBoxLayout(this);
  pestanas_ = new QTabWidget;
  pestanas_->setObjectName("pestanas");
  pestanas_->addTab(CrearContadores(), "Modulos y lineas");
  // The position must equal kPestanaMonitor, because Refrescar compares the current page with it
  // to decide whether to read the frames.
  pestanas_->insertTab(kPestanaMonitor, CrearMonitor(), "Monitor de tramas");
  columna->addWidget(pestanas_);
  // Connected only after both pages exist: adding the first page already changes the current
  // index, and Refrescar would then use monitor widgets that are still null.
  connect(pestanas_, &QTabWidget::currentChanged, this, [this] { Refrescar(); });

  resize(1100, 560);
}

QWidget* VentanaDiagnostico::CrearContadores() {
  auto* pagina = new QWidget;
  auto* columna = new QVBoxLayout(pagina);
  ventanas_ = new QLabel;
  ventanas_->setObjectName("lblVentanas");
  columna->addWidget(ventanas_);

  // Both clocks are read inside the function, so each gathering of rows works with the time of
  // that moment and not with the time the window was built.
  modulos_ = new ModeloTabla(
      CabecerasModulos(),
      [this] {
        return FilasModulos(motor_.diagnostico, reloj_.Ahora(), QDateTime::currentDateTime());
      },
      this);
  modulosOrdenados_ = new QSortFilterProxyModel(this);
  modulosOrdenados_->setSourceModel(modulos_);
  // Sorting goes by the model's own sort role and not by the displayed text, in which "10" would
  // come before "9".
  modulosOrdenados_->setSortRole(ModeloTabla::kRolOrden);
  // Rows move to their new place when a refresh changes the values in the sorted column.
  modulosOrdenados_->setDynamicSortFilter(true);
  QTableView* tablaModulos = Tabla("tablaModulos", modulosOrdenados_);
  tablaModulos->setSortingEnabled(true);
  tablaModulos->sortByColumn(0, Qt::AscendingOrder);
  columna->addWidget(tablaModulos, 3);

  lineas_ = new ModeloTabla(
      CabecerasLineas(), [this] { return FilasLineas(motor_, reloj_.Ahora()); }, this);
  QTableView* tablaLineas = Tabla("tablaLineas", lineas_);
  tablaLineas->horizontalHeader()->setStretchLastSection(true);
  // Room for three rows, the header and 4 pixels: with a font height of 16 a row takes 22, so the
  // rows get 66. The remaining height of the page goes to the module table.
  tablaLineas->setMaximumHeight(tablaLineas->verticalHeader()->defaultSectionSize() * 3 +
                                tablaLineas->horizontalHeader()->sizeHint().height() + 4);
  columna->addWidget(tablaLineas);

  auto* botones = new QHBoxLayout;
  QPushButton* reiniciar = Boton("cmdReiniciar", "Reiniciar contadores");
  connect(reiniciar, &QPushButton::clicked, this, [this] {
    motor_.diagnostico.Reiniciar();
    // Shows the cleared counters at once instead of at the next timer call.
    Refrescar();
  });
  QPushButton* copiar = Boton("cmdCopiar", "Copiar");
  connect(copiar, &QPushButton::clicked, this, &VentanaDiagnostico::Copiar);
  botones->addWidget(reiniciar);
  botones->addStretch(1);
  botones->addWidget(copiar);
  columna->addLayout(botones);
  return pagina;
}

QWidget* VentanaDiagnostico::CrearMonitor() {
  auto* pagina = new QWidget;
  auto* columna = new QVBoxLayout(pagina);
  auto* arriba = new QHBoxLayout;
  monitorActivo_ = new QCheckBox("Monitor activo");
  monitorActivo_->setObjectName("chkMonitor");
  // toggled also fires when code changes the box, which is why Refrescar blocks the signal before
  // it calls setChecked.
  connect(monitorActivo_, &QCheckBox::toggled, this, [this](bool activo) {
    motor_.diagnostico.monitor.Activar(activo);
    Refrescar();
  });
  filtro_ = new QSpinBox;
  filtro_->setObjectName("txtFiltroModulo");
  filtro_->setRange(0, DiagnosticoLineas::kMaximaDireccion);
  filtro_->setSpecialValueText("Todos");
  connect(filtro_, &QSpinBox::valueChanged, this, [this] { Refrescar(); });
  cantidadTramas_ = new QLabel;
  cantidadTramas_->setObjectName("lblTramas");
  arriba->addWidget(monitorActivo_);
  arriba->addSpacing(20);
  arriba->addWidget(new QLabel("Modulo"));
  arriba->addWidget(filtro_);
  arriba->addSpacing(20);
  arriba->addWidget(cantidadTramas_);
  arriba->addStretch(1);
  QPushButton* guardar = Boton("cmdGuardar", "Guardar");
  connect(guardar, &QPushButton::clicked, this, &VentanaDiagnostico::Guardar);
  arriba->addWidget(guardar);
  columna->addLayout(arriba);

  tramas_ = new ModeloTabla(
      CabecerasTramas(),
      [this] { return FilasTramas(motor_.diagnostico.monitor, filtro_->value()); }, this);
  QTableView* tabla = Tabla("tablaTramas", tramas_);
  tabla->horizontalHeader()->setStretchLastSection(true);
  columna->addWidget(tabla);
  return pagina;
}

// The counters are read whichever page is on show, so Copiar finds both tables filled even from
// the monitor page.
void VentanaDiagnostico::Refrescar() {
  ventanas_->setText(
      QString(
          "Ventanas en uso: ventana_lectura %1 ms, ventana_escritura %2 ms, ventana_tardia %3 ms, "
          "ventana_red %4 ms")
          .arg(motor_.maestro.VentanaLectura().count())
          .arg(motor_.maestro.VentanaEscritura().count())
          .arg(motor_.maestro.Linea(0).VentanaTardia().count())
          .arg(motor_.maestro.VentanaRed().count()));
  modulos_->Refrescar();
  lineas_->Refrescar();
  const MonitorTramas& monitor = motor_.diagnostico.monitor;
  // The engine's state decides, so the box follows a monitor switched from elsewhere. Without the
  // blocker, setChecked would run the toggled handler, which sets the monitor again and calls
  // Refrescar from within itself.
  if (monitorActivo_->isChecked() != monitor.Activo()) {
    QSignalBlocker bloqueo(monitorActivo_);
    monitorActivo_->setChecked(monitor.Activo());
  }
  // Up to 5000 rows: read only while they are on show.
  if (pestanas_->currentIndex() != kPestanaMonitor) return;
  tramas_->Refrescar();
  // The first number counts the rows left by the filter, the second the frames the monitor holds:
  // "12 tramas de 300 guardadas" means that 288 are filtered out.
  cantidadTramas_->setText(QString("%1 tramas de %2 guardadas")
                               .arg(tramas_->rowCount())
                               .arg(static_cast<qulonglong>(monitor.Cantidad())));
}

void VentanaDiagnostico::Copiar() {
  // The modules are taken from the sorting proxy, so the text has the order on screen; the line
  // table has no proxy and keeps its model's order.
  QApplication::clipboard()->setText(TextoTabla(*modulosOrdenados_) + "\n" + TextoTabla(*lineas_));
}

bool VentanaDiagnostico::GuardarTramas(const QString& ruta) {
  // The data goes to a temporary file that replaces the target only in commit, so a failure leaves
  // an existing file as it was.
  QSaveFile archivo(ruta);
  if (!archivo.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
  const MonitorTramas& monitor = motor_.diagnostico.monitor;
  std::string texto = "ms\tlinea\tsentido\tmodulo\tbytes\tveredicto\n";
  for (size_t i = 0; i < monitor.Cantidad(); ++i) {
    const Trama& t = monitor.Ver(i);
    // The filter is read from the spin box here and the frames straight from the monitor, so the
    // result does not depend on when the table was last refreshed.
    if (DelModulo(t, filtro_->value())) texto += LineaTrama(t) + "\n";
  }
  archivo.write(texto.data(), static_cast<qint64>(texto.size()));
  // A failed write also makes commit return false, so the result of write needs no test of its
  // own.
  return archivo.commit();
}

// Asking for the path is kept apart from GuardarTramas, which can therefore run without any dialog
// and leaves the warning to this callback.
void VentanaDiagnostico::Guardar() {
  PedirArchivoParaGuardar(this, "Guardar tramas", "tramas.txt", "Texto (*.txt);;Todos (*)",
                          [this](const QString& ruta) {
                            if (!GuardarTramas(ruta))
                              Advertir(this, "Diagnostico", "No se pudo escribir " + ruta);
                          });
}

}  // namespace zunel
