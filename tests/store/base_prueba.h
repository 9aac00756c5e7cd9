#pragma once
// The data store on a real SQLite file in the test's program folder, with a second connection
// of its own to arrange and inspect the tables.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/db/base_datos_qt.h"
#include "store/almacen_datos.h"
#include "tests/support/carpeta_temporal.h"

namespace zunel::prueba {

struct BaseDePrueba {
  BaseDePrueba(MotorAdquisicion& motor, InterfazUsuario& ui, Reloj& reloj,
               const std::filesystem::path& carpeta)
      : almacen(conexion, access, motor, saf, ui, reloj, carpeta,
                [this](const FechaHora& f) { publicadas.push_back(f); }) {
    almacen.controles.txtProvider = "SQLite";
    almacen.controles.Textdbbase = "nodera.db";
    ParametrosConexion p;
    p.proveedor = "SQLite";
    p.base = "nodera.db";
    p.carpeta = carpeta;
    EXPECT_TRUE(otra.Abrir(p, std::chrono::seconds(5))) << otra.UltimoError();
  }

  void Sql(const std::string& sql) {
    ASSERT_TRUE(otra.Ejecutar(sql)) << sql << ": " << otra.UltimoError();
  }

  // Every row of the query, its columns joined by ",".
  std::vector<std::string> Filas(const std::string& sql, const std::vector<std::string>& columnas) {
    std::vector<std::string> filas;
    auto r = otra.Consultar(sql);
    EXPECT_TRUE(r) << sql << ": " << otra.UltimoError();
    while (r && !r->Fin()) {
      std::string fila;
      for (const auto& c : columnas) {
        if (!fila.empty()) fila += ",";
        fila += r->Texto(c).value_or("NULL");
      }
      filas.push_back(fila);
      if (!r->Siguiente()) break;
    }
    return filas;
  }

  // A point in ZUNELLECTURAS with its sensor row.
  void Sensor(int modulo, int tipo, const std::string& nombre) {
    Sql("insert into ZUNELLECTURAS values (" + std::to_string(modulo) + "," + std::to_string(tipo) +
        ",0,0)");
    Sql("insert into zq_sensorxcamara (LecturaDirModulo, LecturaDirTipo, Nombre_modulo) values (" +
        std::to_string(modulo) + "," + std::to_string(tipo) + ",'" + nombre + "')");
  }

  BaseDatosQt conexion, access, otra;
  ListaSaf saf;
  std::vector<FechaHora> publicadas;
  AlmacenDatos almacen;
};

}  // namespace zunel::prueba
