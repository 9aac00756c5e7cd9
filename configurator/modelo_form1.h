#pragma once
// The controls of mirafen's window Form1 that the logic reads and writes; the Qt window mirrors
// them.

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zunel {

inline constexpr const char* kCaptionForm1 = "Configuracion Nodera 2";

// The pages of CTab.
inline constexpr int kPaginaInicio = 0;
inline constexpr int kPaginaConfiguracion = 1;
inline constexpr int kPaginaResultado = 2;
inline constexpr std::array<const char*, 3> kCaptionPaginas = {"Inicio", "Configuracion",
                                                               "Resultado"};

// The fields txtText1(0) to txtText1(9) of page "Inicio".
enum Campo : int {
  kNombrePlanta,
  kSegundoNombre,
  kNumeroCamaras,
  kPrefijoNormal,
  kPrefijoAmbiente,
  kPrefijoDigital,
  kIpServidor,
  kPuertoServidor,
  kUrlServidor,
  kClave,
  kCampos
};
inline constexpr std::array<const char*, kCampos> kEtiquetasCampos = {
    "Nombre de la Planta", "Segundo Nombre",
    "Numero de camaras",   "Prefijo Sensor Normal",
    "Prefijo Ambiente",    "Prefijo Digital",
    "IP Servidor Web",     "Puerto Servidor Web",
    "URL Servidor Web",    "Clave"};
inline constexpr std::array<const char*, kCampos> kTextosInicialesCampos = {
    "Fruticola XXXX", "XXXX", "", "TEMP", "AMB", "Dig_", "localhost", "80", "./zq2", ""};

// Grid1: a fixed header row and a fixed first column with the row number.
enum Columna : int {
  kColNumero,
  kColNombre,
  kColPuerta,
  kColX,
  kColY,
  kColAncho,
  kColAlto,
  kColMaxPallets,
  kColTempInicial,
  kColTempFinal,
  kColAmbInicial,
  kColAmbFinal,
  kColDigitalInicial,
  kColDigitalFinal,
  kColTipoCamara,
  kColPanel,
  kColVentiladorDireccion,
  kColVentiladorValor,
  kColumnasGrid
};
inline constexpr std::array<const char*, kColumnasGrid> kEncabezadosGrid = {"",
                                                                            "Nombre Camara",
                                                                            "Posicion Puerta",
                                                                            "X",
                                                                            "Y",
                                                                            "Ancho",
                                                                            "Alto",
                                                                            "Max Pallets",
                                                                            "Temp Inicial",
                                                                            "Temp Final",
                                                                            "Amb Inicial",
                                                                            "Amb Final",
                                                                            "Digital Inicial",
                                                                            "Digital Final",
                                                                            "Tipo Camara",
                                                                            "Panel Direccion",
                                                                            "Ventilador Direccion",
                                                                            "Ventilador Valor"};
inline constexpr std::array<int, kColumnasGrid> kAnchosGridTwips = {
    450, 1275, 1200, 960, 960, 960, 960, 960, 960, 960, 960, 960, 960, 960, 1155, 1215, 1575, 1530};
// Choices offered by a column, separated by "|"; empty: none. Cells stay free text.
inline constexpr std::string_view ListaColumna(int columna) {
  return columna == kColPuerta       ? "Abajo|AbajoCentro"
         : columna == kColTipoCamara ? "NDRA|PANE|FUMI"
                                     : "";
}

// The diagram has boxes 1 to 115 for chambers.
inline constexpr int kMaxCamaras = 115;

struct ModeloForm1 {
  using Fila = std::array<std::string, kColumnasGrid>;

  std::array<std::string, kCampos> txtText1;
  // Row 0 is the header row, so the size is VSFlexGrid's row count.
  std::vector<Fila> Grid1;
  int PaginaActual = kPaginaInicio;
  std::array<bool, 3> PaginaDisponible{true, true, true};
  std::string TextResultado;

  ModeloForm1() : Grid1(1) {
    for (int i = 0; i < kCampos; ++i) txtText1[i] = kTextosInicialesCampos[i];
    for (int c = 0; c < kColumnasGrid; ++c) Grid1[0][c] = kEncabezadosGrid[c];
  }
  int Rows() const { return static_cast<int>(Grid1.size()); }
  // Rows added are empty; the header row stays.
  void PonerRows(int filas) { Grid1.resize(filas < 1 ? 1 : static_cast<size_t>(filas)); }
};

}  // namespace zunel
