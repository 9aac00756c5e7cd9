/*
 * Builds the trend window's widgets, passes the operator's actions to t_ and c_, and redraws from
 * what those hold. The filter, span, chosen points and status live in c_, and the widgets mirror
 * them. Refrescar is the common path to the screen: the timer and the check, span and export
 * handlers end in it, while typing a filter refills just the list. Each pass takes one
 * VistaTendencia, so the legend and the chart show the same moment.
 */
#include "console/qt/ventana_tendencia.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

#include "console/qt/grafico_tendencia.h"

namespace zunel {
namespace {

constexpr int kRolDireccion = Qt::UserRole;
constexpr int kRolTipo = Qt::UserRole + 1;

}  // namespace

VentanaTendencia::VentanaTendencia(Tendencia& tendencia, ControlesTendencia& controles,
                                   QWidget* padre)
    : VentanaRefrescada(padre), t_(tendencia), c_(controles) {
  setObjectName("frmTendencia");
  setWindowTitle("Tendencia");

  auto* fila = new QHBoxLayout(this);
  auto* izquierda = new QVBoxLayout;
  izquierda->addWidget(new QLabel("Puntos (filtro por texto)"));
  txtFiltro_ = new QLineEdit;
  txtFiltro_->setObjectName("txtFiltro");
  txtFiltro_->setPlaceholderText("CAMARA 3");
  txtFiltro_->setClearButtonEnabled(true);
  connect(txtFiltro_, &QLineEdit::textEdited, this, [this](const QString& texto) {
    c_.txtFiltro = texto.toStdString();
    LlenarLista();
  });
  izquierda->addWidget(txtFiltro_);
  lstPuntos_ = new QListWidget;
  lstPuntos_->setObjectName("lstPuntos");
  connect(lstPuntos_, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const ClavePunto clave{static_cast<int16_t>(item->data(kRolDireccion).toInt()),
                           static_cast<int16_t>(item->data(kRolTipo).toInt())};
    const bool marcado = item->checkState() == Qt::Checked;
    if (!t_.Elegir(clave, marcado)) {
      // Undoing the check would emit itemChanged again and run this handler a second time.
      const QSignalBlocker bloqueo(lstPuntos_);
      item->setCheckState(Qt::Unchecked);
    }
    // This also shows the status Elegir may have set. It may refill the list and delete item, so
    // item must not be used after it.
    Refrescar();
  });
  izquierda->addWidget(lstPuntos_, 1);
  auto* lista = new QWidget;
  lista->setLayout(izquierda);
  lista->setFixedWidth(340);
  fila->addWidget(lista);

  auto* derecha = new QVBoxLayout;
  auto* arriba = new QHBoxLayout;
  arriba->addWidget(new QLabel("Lapso"));
  cboLapso_ = new QComboBox;
  cboLapso_->setObjectName("cboLapso");
  for (const Lapso& l : kLapsos) cboLapso_->addItem(l.texto);
  cboLapso_->setCurrentIndex(c_.cboLapso);
  // Connected after the combo is filled: the first addItem moves the index from -1 to 0, which
  // would overwrite c_.cboLapso and call Refrescar while grafico_ is still null.
  connect(cboLapso_, &QComboBox::currentIndexChanged, this, [this](int i) {
    c_.cboLapso = i;
    Refrescar();
  });
  arriba->addWidget(cboLapso_);
  arriba->addStretch(1);
  auto* exportar = new QPushButton("Exportar CSV");
  exportar->setObjectName("cmdExportar");
  connect(exportar, &QPushButton::clicked, this, [this] {
    if (PedirArchivo) PedirArchivo([this](const std::string& archivo) { Exportar(archivo); });
  });
  arriba->addWidget(exportar);
  derecha->addLayout(arriba);

  grafico_ = new GraficoTendencia;
  derecha->addWidget(grafico_, 1);
  leyenda_ = new QGridLayout;
  leyenda_->setHorizontalSpacing(24);
  derecha->addLayout(leyenda_);
  lblEstado_ = new QLabel;
  lblEstado_->setObjectName("lblEstado");
  lblEstado_->setWordWrap(true);
  derecha->addWidget(lblEstado_);
  fila->addLayout(derecha, 1);

  // The button reads this member at the click, so replacing it later takes effect without
  // reconnecting.
  PedirArchivo = [this](std::function<void(const std::string&)> elegido) {
    PedirArchivoParaGuardar(
        this, "Exportar CSV", QDir::home().filePath("tendencia.csv"), "CSV (*.csv)",
        [f = std::move(elegido)](const QString& ruta) { f(ruta.toStdString()); });
  };
  resize(1100, 640);
  // The widgets must all exist by now. versionLista_ starts at UINT64_MAX, which makes this first
  // call fill the list.
  Refrescar();
}

void VentanaTendencia::LlenarLista() {
  // Building an item changes its flags, check and data, and each change would emit itemChanged.
  // The handler would then call Elegir with a key not yet stored in the item.
  const QSignalBlocker bloqueo(lstPuntos_);
  lstPuntos_->clear();
  for (const LineaListaTendencia& linea : t_.Lista()) {
    auto* item = new QListWidgetItem(QString::fromStdString(linea.texto), lstPuntos_);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(linea.elegido ? Qt::Checked : Qt::Unchecked);
    item->setData(kRolDireccion, linea.clave.DirModulo);
    item->setData(kRolTipo, linea.clave.DirTipo);
  }
  // Remembered so that Refrescar can tell whether the list is still current.
  versionLista_ = t_.VersionPuntos();
  filtroLista_ = c_.txtFiltro;
}

void VentanaTendencia::Refrescar() {
  // Comes first, because the version, the list and the view below all depend on the updated
  // history and choices.
  t_.Actualizar();
  if (versionLista_ != t_.VersionPuntos() || filtroLista_ != c_.txtFiltro) LlenarLista();
  VistaTendencia vista = t_.Vista();
  // The legend has to read the view before Fijar takes it by move.
  MostrarLeyenda(vista);
  grafico_->Fijar(std::move(vista));
  // Setting the text only when it differs leaves the operator's cursor alone. setText does not
  // emit textEdited, so the filter handler does not run.
  if (txtFiltro_->text().toStdString() != c_.txtFiltro)
    txtFiltro_->setText(QString::fromStdString(c_.txtFiltro));
  lblEstado_->setText(QString::fromStdString(c_.lblEstado));
}

void VentanaTendencia::MostrarLeyenda(const VistaTendencia& vista) {
  const int n = static_cast<int>(vista.curvas.size());
  // Labels are created as needed and kept for reuse; surplus ones are hidden below. Two go in a
  // row, so label 5 lands in row 2, column 1.
  while (static_cast<int>(etiquetas_.size()) < n) {
    auto* etiqueta = new QLabel;
    etiqueta->setObjectName(QString("lblLeyenda_%1").arg(etiquetas_.size()));
    etiqueta->setTextFormat(Qt::RichText);
    const int k = static_cast<int>(etiquetas_.size());
    leyenda_->addWidget(etiqueta, k / 2, k % 2);
    etiquetas_.push_back(etiqueta);
  }
  for (int k = 0; k < static_cast<int>(etiquetas_.size()); ++k) {
    QLabel* etiqueta = etiquetas_[k];
    // The label is already in the layout and so has a parent; without one, showing it would open a
    // separate window.
    etiqueta->setVisible(k < n);
    if (k >= n) continue;
    const CurvaTendencia& c = vista.curvas[k];
    // Shown to the operator with the regional decimal separator; the CSV keeps the point.
    QString actual = QString::fromStdString(TextoGrados(c.actual));
    actual.replace('.', QLocale::system().decimalPoint());
    // The three-argument arg replaces all the markers in one pass, so a "%3" inside a point's name
    // stays as it is. The name is escaped because the label renders rich text.
    etiqueta->setText(
        QString("<span style='color:%1'>&#9632;</span> %2 &nbsp; <b>%3</b>")
            .arg(GraficoTendencia::Color(k).name(),
                 QString::fromStdString(c.nombre).toHtmlEscaped(),
                 actual.isEmpty() ? QString("sin lectura") : actual + QString::fromUtf8(" °C")));
  }
}

void VentanaTendencia::Exportar(const std::string& archivo) {
  if (archivo.empty()) return;
  auto falla = t_.ExportarCsv(archivo);
  // The outcome goes in front of the standing notice and stays until Elegir accepts a new point or
  // refuses one over the limit.
  c_.lblEstado = (falla ? *falla : "CSV escrito en " + archivo + ".") + " " + Tendencia::kEstado;
  Refrescar();
}

}  // namespace zunel
