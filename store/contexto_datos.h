#pragma once
// What every piece of the data store works on, owned elsewhere and passed by reference.

#include <filesystem>

#include "acquisition/controles_adquisicion.h"
#include "acquisition/estado_ciclo.h"
#include "acquisition/puertos.h"
#include "acquisition/registro_eventos.h"
#include "acquisition/tabla_puntos.h"
#include "platform/base_datos.h"
#include "platform/interfaz_usuario.h"
#include "platform/reloj.h"
#include "store/controles_datos.h"
#include "store/estado_datos.h"

namespace zunel {

struct ContextoDatos {
  BaseDatos& Conexion;
  BaseDatos& ConexionAccess;
  EstadoDatos& estado;
  ControlesDatos& controles;
  TablaPuntos& tabla;
  const ListaSaf& saf;
  EstadoCiclo& ciclo;
  ControlesAdquisicion& controlesAdquisicion;
  Puertos& puertos;
  RegistroEventos& registro;
  InterfazUsuario& ui;
  Reloj& reloj;
  std::filesystem::path carpeta;
};

// Register code of a point in the live table: the code itself from 100 up, 1280 for a
// digital point, 256 otherwise.
int CodigoRegistro(int16_t DirTipo);

constexpr const char* kNoGuardado = "No esta conectado y no se guardo dato";

}  // namespace zunel
