// The trend of 1201 points fed 24 simulated hours at a fast clock, one cycle a second through
// the history's own interface: the cost of recording one cycle, the memory of the rings, and
// the window "Tendencia" drawing 8 points over 24 hours. With a path as argument, the window is
// also saved there as a PNG; a second argument (0 to 3) picks the span, 24 h by default.
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "acquisition/historia_puntos.h"
#include "console/qt/ventana_tendencia.h"
#include "console/tendencia.h"
#include "platform/qt/reloj_qt.h"

namespace {

long ResidenteKb() {
  std::ifstream estado("/proc/self/status");
  std::string linea;
  while (std::getline(estado, linea))
    if (linea.rfind("VmRSS:", 0) == 0) return std::stol(linea.substr(6));
  return -1;
}

// The clock the window reads: where the feed left it.
class RelojRapido : public zunel::RelojQt {
 public:
  zunel::FechaHora HoraLocal() override { return zunel::HoraLocalDe(segundo); }
  int64_t segundo = 0;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace std::chrono;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  zunel::TablaPuntos tabla;
  for (int i = 0; i < zunel::TablaPuntos::kCapacidad; ++i) {
    const int camara = i / 12 + 1;
    tabla.Lecturas[i] =
        zunel::Lectura{static_cast<int16_t>(i % 500 + 1), static_cast<int16_t>(i % 3 + 1), 0, 0,
                       "CAMARA " + std::to_string(camara) + " SONDA " + std::to_string(i % 12 + 1)};
  }
  tabla.NumLecturas = zunel::TablaPuntos::kCapacidad;

  const long antes = ResidenteKb();
  zunel::HistoriaPuntos historia;
  RelojRapido reloj;
  const int64_t inicio = zunel::SegundosLocales({2026, 12, 17, 6, 0, 0, 0});
  constexpr int kCiclos = 24 * 3600;
  std::vector<double> costos(kCiclos, 0.0);  // touched now, so it does not count as growth
  long llenoTras1 = 0;
  for (int k = 0; k < kCiclos; ++k) {
    // Chambers cooling down from 20 to 0 degrees with a daily swing; one probe in 97 fails
    // now and then.
    const double t = k / 3600.0;
    const double enfriamiento = 200 * std::exp(-t / 6);
    for (int i = 0; i < tabla.NumLecturas; ++i) {
      const double v = enfriamiento * (1 + (i % 12) / 40.0) + 12 * std::sin(t / 4 + i) +
                       (k * 7 + i * 13) % 9 - 4;
      const bool falla = i % 97 == 0 && (k / 600) % 7 == 3;
      tabla.Lecturas[i].Valor = falla ? zunel::kSinLectura : static_cast<int16_t>(v);
    }
    reloj.segundo = inicio + k;
    const auto t0 = steady_clock::now();
    historia.AnotarCiclo(tabla, zunel::HoraLocalDe(reloj.segundo));
    costos[k] = duration<double, std::micro>(steady_clock::now() - t0).count();
    if (k == 0) llenoTras1 = ResidenteKb();
  }
  const long lleno = ResidenteKb();
  // The first cycle allocates and fills the rings of every point; the others only record.
  std::vector<double> orden(costos.begin() + 1, costos.end());
  std::sort(orden.begin(), orden.end());
  double suma = 0;
  for (double c : orden) suma += c;

  // The window over 24 hours of 8 points of one chamber.
  zunel::ControlesTendencia controles;
  zunel::Tendencia tendencia(historia, tabla, reloj, controles);
  zunel::VentanaTendencia ventana(tendencia, controles);
  ventana.show();
  controles.txtFiltro = "CAMARA 9";  // its second probe fails now and then
  ventana.Refrescar();
  auto* lista = ventana.findChild<QListWidget*>("lstPuntos");
  for (int i = 0; i < std::min(8, lista->count()); ++i) lista->item(i)->setCheckState(Qt::Checked);
  const int lapso = std::clamp(argc > 2 ? std::atoi(argv[2]) : 3, 0, 3);
  ventana.findChild<QComboBox*>("cboLapso")->setCurrentIndex(lapso);
  const auto d0 = steady_clock::now();
  const QPixmap imagen = ventana.grab();
  const double dibujo = duration<double, std::milli>(steady_clock::now() - d0).count();
  if (argc > 1) imagen.save(argv[1]);
  const long conVentana = ResidenteKb();

  std::printf("points                          %d\n", tabla.NumLecturas);
  std::printf("cycles fed (one a second)       %d (24 h)\n", kCiclos);
  std::printf("first cycle (rings allocated)   %.1f us\n", costos[0]);
  std::printf("record one cycle                mean %.1f us, p99 %.1f us, max %.1f us\n",
              suma / orden.size(), orden[orden.size() * 99 / 100], orden.back());
  std::printf("history rings                   %.1f MB\n", historia.BytesReservados() / 1e6);
  std::printf("resident: before the history    %.1f MB\n", antes / 1024.0);
  std::printf("resident: after the first cycle %.1f MB\n", llenoTras1 / 1024.0);
  std::printf("resident: after 24 h            %.1f MB (the rings are preallocated)\n",
              lleno / 1024.0);
  std::printf("window, 8 points over %-6s    %.1f ms to draw, resident %.1f MB\n",
              zunel::kLapsos[lapso].texto, dibujo, conVentana / 1024.0);
  return 0;
}
