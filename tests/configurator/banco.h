#pragma once
// mirafen's logic in a program folder of its own, with simweb's gateway on a SQLite plant
// database and the installation's token set.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "configurator/configurador.h"
#include "platform/http/cliente_http_curl.h"
#include "tests/configurator/simweb_puerto_bajo.h"
#include "tests/support/carpeta_temporal.h"
#include "tools/simweb/base_planta.h"

namespace zunel::prueba {

using Filas = std::vector<std::vector<std::string>>;

class Banco : public testing::Test {
 protected:
  Banco()
      : simweb(carpeta / "planta.db"),
        gateway(cliente),
        ajustes(carpeta.Ruta()),
        logica(gateway, ajustes, carpeta.Ruta()) {
    EXPECT_TRUE(ajustes.PonerToken(kTokenPrueba, nullptr));
    EXPECT_FALSE(base.Abrir((carpeta / "planta.db").string()));
    logica.MostrarMensaje = [this](const std::string& texto) { mensajes.push_back(texto); };
    logica.Form_Load();
    gateway.Conexion.Espera = {std::chrono::seconds(2), std::chrono::seconds(20)};
  }

  // Logs in with the delivered password, the gateway on simweb.
  void Entrar(int camaras) {
    logica.Form1.txtText1[kNumeroCamaras] = std::to_string(camaras);
    logica.Form1.txtText1[kIpServidor] = " " + simweb.Direccion() + " ";
    logica.Form1.txtText1[kPuertoServidor] = std::to_string(simweb.Puerto());
    logica.Form1.txtText1[kClave] = kClaveEntrega;
    logica.cmdCommand1_Click();
    ASSERT_EQ(logica.Form1.PaginaActual, kPaginaConfiguracion) << testing::PrintToString(mensajes);
  }

  void PonerFila(int fila, const std::vector<std::pair<int, std::string>>& celdas) {
    for (const auto& [columna, texto] : celdas) logica.Form1.Grid1[fila][columna] = texto;
  }

  // The result log, one entry a line.
  std::vector<std::string> Resultado() const {
    std::vector<std::string> lineas;
    const std::string& t = logica.Form1.TextResultado;
    for (size_t i = 0; i < t.size();) {
      size_t fin = t.find("\r\n", i);
      EXPECT_NE(fin, std::string::npos) << "every line ends with CR LF";
      if (fin == std::string::npos) break;
      lineas.push_back(t.substr(i, fin - i));
      i = fin + 2;
    }
    return lineas;
  }

  Filas Tabla(const std::string& sql) { return base.Consultar(sql); }

  CarpetaTemporal carpeta;
  SimwebPuertoBajo simweb;
  ClienteHttpCurl cliente;
  GatewaySql gateway;
  AjustesMirafen ajustes;
  Configurador logica;
  simweb::BasePlanta base;  // the plant database, seen from the test
  std::vector<std::string> mensajes;
};

}  // namespace zunel::prueba
