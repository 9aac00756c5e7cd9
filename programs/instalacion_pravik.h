#pragma once
// Everything pravik is made of, in the order it must be built, with one owner for each piece.

#include <QTimer>
#include <filesystem>
#include <utility>

#include "acquisition/motor_adquisicion.h"
#include "console/consola_pravik.h"
#include "console/controles_consola.h"
#include "console/qt/ventana_pravik.h"
#include "console/tendencia.h"
#include "platform/ajustes/archivo_ajustes.h"
#include "platform/ajustes/clave_operador.h"
#include "platform/ajustes/secretos.h"
#include "platform/db/base_datos_qt.h"
#include "platform/http/cliente_http_curl.h"
#include "platform/qt/procesos_qt.h"
#include "platform/qt/reloj_qt.h"
#include "platform/qt/senales_qt.h"
#include "platform/ventanas/anunciador_ventana.h"
#include "programs/lineas_pravik.h"
#include "store/almacen_datos.h"
#include "web/controles_web.h"
#include "web/publicacion_fecha.h"

namespace zunel {

// The engine and the store are built before the window they report to: until the window is
// there, their effects wait here. During start-up the window counts as visible, so that the
// start-up's entries reach the event log.
class InterfazDiferida final : public InterfazUsuario {
 public:
  void Fijar(InterfazUsuario* destino) { destino_ = destino; }
  bool Iniciando = true;
  bool VentanaVisible() const override {
    return Iniciando || (destino_ && destino_->VentanaVisible());
  }
  bool BandejaDisponible() const override { return destino_ && destino_->BandejaDisponible(); }
  bool CargarIconoBandeja(const std::string& ruta) override {
    return destino_ && destino_->CargarIconoBandeja(ruta);
  }
  void MostrarMensaje(const std::string& titulo, const std::string& texto,
                      std::function<void()> alCerrar = {}) override {
    if (destino_) destino_->MostrarMensaje(titulo, texto, std::move(alCerrar));
  }
  void MostrarAlarma(const std::string& titulo, const std::string& texto,
                     std::function<void()> alCerrar = {}) override {
    if (destino_) destino_->MostrarAlarma(titulo, texto, std::move(alCerrar));
  }

 private:
  InterfazUsuario* destino_ = nullptr;
};

inline constexpr const char* kArchivoAjustesPravik = "pravik.ini";

// The store's steps, and each completed cycle told to the window channel.
class PasosPravik final : public PasosAlmacen {
 public:
  PasosPravik(AlmacenDatos& almacen, std::function<void(const FechaHora&)> publicar,
              AnunciadorVentana& anunciador)
      : PasosAlmacen(almacen, std::move(publicar)), anunciador_(anunciador) {}
  void CicloCompleto() override { anunciador_.CicloCompleto(); }

 private:
  AnunciadorVentana& anunciador_;
};

class InstalacionPravik {
 public:
  explicit InstalacionPravik(const std::filesystem::path& carpeta);
  // Start-up, then the window's event loop; the program's exit code.
  int Ejecutar();

 private:
  std::filesystem::path carpeta_;
  InterfazDiferida ui_;
  ControlesConsola controlesConsola_;
  ControlesWeb controlesWeb_;
  RelojQt reloj_;
  LineasPravik lineas_{reloj_};
  ProcesosQt procesos_;
  ClienteHttpCurl http_;
  BaseDatosQt conexion_, conexionAccess_;
  ArchivoAjustes ajustes_;
  Secretos secretos_;
  MRegistry registro_;
  ClaveOperador claveOperador_;
  ListaSaf saf_;
  AnunciadorVentana anunciador_;
  PasosPravik pasos_;
  MotorAdquisicion motor_;
  AlmacenDatos almacen_;
  ControlesTendencia controlesTendencia_;
  Tendencia tendencia_;
  VentanaPravik ventana_;
  ConsolaPravik consola_;
  // Tells the window channel every second whether Timer1 reads.
  QTimer vigiaLectura_;
  // SIGTERM, SIGINT, SIGHUP end the program as "Salir" does.
  SenalesTerminacion senales_;
  // Last: it goes first, so its worker is joined while the window it reports to still exists.
  PublicacionFecha publicacion_;
};

}  // namespace zunel
