#pragma once
// The "Diagnostico" window: per module and per line counters, and the frame monitor. It only
// reads the engine's counters, once a second while it is on show.

#include "acquisition/motor_adquisicion.h"
#include "console/qt/ventana_refrescada.h"

class QCheckBox;
class QLabel;
class QSortFilterProxyModel;
class QSpinBox;
class QTabWidget;

namespace zunel {

class ModeloTabla;

class VentanaDiagnostico final : public VentanaRefrescada {
 public:
  static constexpr int kPestanaMonitor = 1;

  VentanaDiagnostico(MotorAdquisicion& motor, Reloj& reloj, QWidget* padre = nullptr);

  // Reads the counters again; the timer calls it while the window is on show.
  void Refrescar() override;
  // Both tables, as shown and sorted, on the clipboard as tab-separated text.
  void Copiar();
  // The frames that the filter lets through, one a line; false when the file cannot be written.
  bool GuardarTramas(const QString& ruta);

 private:
  QWidget* CrearContadores();
  QWidget* CrearMonitor();
  void Guardar();

  MotorAdquisicion& motor_;
  Reloj& reloj_;
  ModeloTabla* modulos_ = nullptr;
  ModeloTabla* lineas_ = nullptr;
  ModeloTabla* tramas_ = nullptr;
  QSortFilterProxyModel* modulosOrdenados_ = nullptr;
  QLabel* ventanas_ = nullptr;
  QLabel* cantidadTramas_ = nullptr;
  QCheckBox* monitorActivo_ = nullptr;
  QSpinBox* filtro_ = nullptr;
  QTabWidget* pestanas_ = nullptr;
};

}  // namespace zunel
