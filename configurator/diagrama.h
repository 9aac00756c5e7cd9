#pragma once
// The plant diagram Form2: the chamber box table CajaCamara and the boxes Frame1(0) to
// Frame1(115) it lays out under two scroll bars. The Qt window mirrors this model.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace zunel {

inline constexpr const char* kCaptionForm2 = "Diagrama Planta";
inline constexpr int kCajas = 116;                         // entry 0 belongs to no chamber
inline constexpr int kAnchoForm2 = 833, kAltoForm2 = 390;  // inner area at start
inline constexpr int kMaximoDesplazamiento = 1800;
inline constexpr int kGruesoBarra = 17;

struct Caja {
  int32_t X = 0, Y = 0, Ancho = 0, Alto = 0;
};

struct Marco {
  bool Visible = false;
  std::string Caption = "Frame1";
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;
};

struct Rectangulo {
  int Left, Top, Width, Height;
  bool operator==(const Rectangulo&) const = default;
};

struct ModeloForm2 {
  std::array<Caja, kCajas> CajaCamara{};
  std::array<Marco, kCajas> Frame1{};
  int HScroll1 = 0, VScroll1 = 0;
  Rectangulo HScroll1Lugar{0, kAltoForm2 - 22, kAnchoForm2 - 16, kGruesoBarra};
  Rectangulo VScroll1Lugar{kAnchoForm2 - 17, 0, kGruesoBarra, kAltoForm2 - 30};

  // Places boxes 1 to 115 from the table, shifted by the scroll values; captions and
  // visibility stay as they are.
  void RefreshGrid();
  // Places box i alone, as the configurator does for a changed grid row.
  void PonerMarco(int i, const std::string& caption);
  // The scroll bars follow the inner area; nothing moves while it is 0 wide or high
  // (minimized).
  void Redimensionar(int ancho, int alto);
};

}  // namespace zunel
