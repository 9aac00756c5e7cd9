#pragma once
// mirafen's logic behind Form1 and Form2: window load, the login that unlocks the grid, the
// grid-change rule of the diagram, the result log and the three cmdGuardar buttons. It works on
// the two window models; the Qt windows mirror them and call one function a handler.

#include <filesystem>
#include <functional>
#include <string>

#include "configurator/ajustes_mirafen.h"
#include "configurator/diagrama.h"
#include "configurator/modelo_form1.h"
#include "web/gateway_sql.h"

namespace zunel {

class Configurador {
 public:
  // `carpeta` is the program folder, which holds save.txt.
  Configurador(GatewaySql& gateway, AjustesMirafen& ajustes, std::filesystem::path carpeta)
      : gateway_(gateway), ajustes_(ajustes), carpeta_(std::move(carpeta)) {}

  ModeloForm1 Form1;
  ModeloForm2 Form2;
  // A message box with an OK button; it returns when the operator has closed it.
  std::function<void(const std::string&)> MostrarMensaje;

  // Page "Inicio" alone is available; an insecure key file is reported.
  void Form_Load();
  // "Procesar": the login.
  void cmdCommand1_Click();
  // The grid's cell-change notification; the cell's new text is already in the model.
  void Grid1_CellChanged(int fila, int columna);
  // 0 process on the web page, 1 save the grid to save.txt, 2 read it back.
  void cmdGuardar_Click(int indice);
  void AgregarResultado(const std::string& texto);

  const GatewaySql& Gateway() const { return gateway_; }

 private:
  void Mensaje(const std::string& texto);
  void ProcesarEnLaWeb();
  void GuardarGrilla();
  void LeerGrillaGuardada();

  GatewaySql& gateway_;
  AjustesMirafen& ajustes_;
  std::filesystem::path carpeta_;
};

}  // namespace zunel
