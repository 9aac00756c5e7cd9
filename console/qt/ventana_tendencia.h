#pragma once
// The window "Tendencia": the points to choose from, filtered by text, the span, the chart with
// its legend and current values, and the CSV export. It shows what the logic Tendencia gives.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/qt/ventana_refrescada.h"
#include "console/tendencia.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;

namespace zunel {

class GraficoTendencia;

class VentanaTendencia final : public VentanaRefrescada {
 public:
  VentanaTendencia(Tendencia& tendencia, ControlesTendencia& controles, QWidget* padre = nullptr);

  // Brings the list (when the points changed), the chart, the legend and the status up to date.
  void Refrescar() override;
  // Asks where to write the CSV and hands the chosen path on; a dialog unless set (tests).
  std::function<void(std::function<void(const std::string&)>)> PedirArchivo;

 private:
  void LlenarLista();
  void MostrarLeyenda(const VistaTendencia& vista);
  void Exportar(const std::string& archivo);

  Tendencia& t_;
  ControlesTendencia& c_;
  QLineEdit* txtFiltro_ = nullptr;
  QListWidget* lstPuntos_ = nullptr;
  QComboBox* cboLapso_ = nullptr;
  GraficoTendencia* grafico_ = nullptr;
  QGridLayout* leyenda_ = nullptr;
  std::vector<QLabel*> etiquetas_;
  QLabel* lblEstado_ = nullptr;
  // What the list was filled from.
  uint64_t versionLista_ = UINT64_MAX;
  std::string filtroLista_;
};

}  // namespace zunel
