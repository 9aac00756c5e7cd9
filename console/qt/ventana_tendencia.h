#pragma once
// The window "Tendencia": the points to choose from, filtered by text, the span, the chart with
// its legend and current values, and the CSV export. It shows what the logic Tendencia gives.

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "console/tendencia.h"

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QTimer;

namespace zunel {

class GraficoTendencia;

class VentanaTendencia final : public QWidget {
 public:
  VentanaTendencia(Tendencia& tendencia, ControlesTendencia& controles, QWidget* padre = nullptr);

  // Brings the list (when the points changed), the chart, the legend and the status up to date.
  void Refrescar();
  // Asks where to write the CSV; a dialog unless set (tests). Empty: cancelled.
  std::function<std::string()> PedirArchivo;

 protected:
  void showEvent(QShowEvent* evento) override;
  void hideEvent(QHideEvent* evento) override;

 private:
  void LlenarLista();
  void MostrarLeyenda(const VistaTendencia& vista);
  void Exportar();

  Tendencia& t_;
  ControlesTendencia& c_;
  QLineEdit* txtFiltro_ = nullptr;
  QListWidget* lstPuntos_ = nullptr;
  QComboBox* cboLapso_ = nullptr;
  GraficoTendencia* grafico_ = nullptr;
  QGridLayout* leyenda_ = nullptr;
  std::vector<QLabel*> etiquetas_;
  QLabel* lblEstado_ = nullptr;
  QTimer* reloj_ = nullptr;
  // What the list was filled from.
  uint64_t versionLista_ = UINT64_MAX;
  std::string filtroLista_;
};

}  // namespace zunel
