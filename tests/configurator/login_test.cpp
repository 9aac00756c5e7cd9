// The login that unlocks the grid, its pre-fill of the grid and the diagram, and the
// grid-change rule, on the window models.
#include <gtest/gtest.h>

#include <functional>

#include "tests/configurator/banco.h"

namespace zunel::prueba {
namespace {

using Login = Banco;

// Fills the login fields of the window model, calls cmdCommand1_Click, and checks the grid, the
// diagram, the unlocked pages and the gateway's connection. A successful login sets the row count,
// pre-fills positions and sizes, and copies them to the diagram. A wrong password gets only as far
// as the row count, and a field out of range stops the login before anything changes. After a
// login, Grid1_CellChanged carries an edited row over to its box, which the tests call themselves
// after writing to a cell.
struct Lugar {
  int fila, x, y;
};

TEST_F(Login, PrellenaLaGrillaYElDiagrama) {
  // Boxes are laid out seven to a line, 120 apart across from 30 and 150 apart down from 20.
  // Camera 115 has index 114 = 16 * 7 + 2, so x is 30 + 2 * 120 = 270 and y is 20 + 16 * 150 =
  // 2420.
  const struct {
    int camaras;
    std::vector<Lugar> lugares;
  } casos[] = {
      {8,
       {{1, 30, 20},
        {2, 150, 20},
        {3, 270, 20},
        {4, 390, 20},
        {5, 510, 20},
        {6, 630, 20},
        {7, 750, 20},
        {8, 30, 170}}},
      {1, {{1, 30, 20}}},
      {115, {{14, 750, 170}, {15, 30, 320}, {115, 270, 2420}}},
      {0, {}},
  };
  // All cases log in on the same object, so going from 115 cameras to 0 also shows that frames
  // made visible earlier are hidden again.
  for (const auto& c : casos) {
    SCOPED_TRACE(c.camaras);
    Entrar(c.camaras);
    EXPECT_EQ(logica.Form1.Rows(), c.camaras + 1);
    for (const Lugar& l : c.lugares) {
      SCOPED_TRACE(l.fila);
      const ModeloForm1::Fila& f = logica.Form1.Grid1[l.fila];
      EXPECT_EQ(f[kColNumero], std::to_string(l.fila));
      EXPECT_EQ(f[kColX], std::to_string(l.x));
      EXPECT_EQ(f[kColY], std::to_string(l.y));
      EXPECT_EQ(f[kColAncho], "100");
      EXPECT_EQ(f[kColAlto], "140");
      EXPECT_EQ(f[kColMaxPallets], "100");
      EXPECT_EQ(f[kColTipoCamara], "NDRA");
      // After the login the box is 150 high although the grid says 140; the row's own height takes
      // effect once one of its cells changes.
      const Caja& caja = logica.Form2.CajaCamara[l.fila];
      EXPECT_EQ((std::array{caja.X, caja.Y, caja.Ancho, caja.Alto}),
                (std::array{l.x, l.y, 100, 150}));
      const Marco& m = logica.Form2.Frame1[l.fila];
      EXPECT_EQ((std::array{m.Left, m.Top, m.Width, m.Height}), (std::array{l.x, l.y, 100, 150}));
    }
    for (int i = 1; i <= kMaxCamaras; ++i) {
      EXPECT_EQ(logica.Form2.Frame1[i].Visible, i <= c.camaras) << i;
    }
    EXPECT_FALSE(logica.Form2.Frame1[0].Visible);
    EXPECT_EQ(logica.Form1.PaginaDisponible, (std::array{true, true, false}));
  }
}

TEST_F(Login, OtraEntradaConservaLoEscritoFueraDelPrellenado) {
  Entrar(2);
  // Name and panel lie outside the pre-fill and must survive the next login, while X and height
  // are set again.
  PonerFila(2, {{kColNombre, "Norte"}, {kColX, "999"}, {kColAlto, "7"}, {kColPanel, "5"}});
  Entrar(3);
  EXPECT_EQ(logica.Form1.Grid1[2][kColNombre], "Norte");
  EXPECT_EQ(logica.Form1.Grid1[2][kColPanel], "5");
  EXPECT_EQ(logica.Form1.Grid1[2][kColX], "150");
  EXPECT_EQ(logica.Form1.Grid1[2][kColAlto], "140");
}

TEST_F(Login, EntregaLaConexionAlGateway) {
  // The surrounding spaces must be trimmed, as must those that Entrar puts around the server
  // address.
  logica.Form1.txtText1[kUrlServidor] = "  ./zq2 ";
  Entrar(1);
  EXPECT_EQ(logica.Gateway().Conexion.Servidor, simweb.Direccion());
  EXPECT_EQ(logica.Gateway().Conexion.Puerto, simweb.Puerto());
  EXPECT_EQ(logica.Gateway().Conexion.RutaBase, "./zq2");

  // Text that is no number reads as 0, which is within the port's range, so the login goes on.
  logica.Form1.txtText1[kPuertoServidor] = "sin numero";
  logica.cmdCommand1_Click();
  EXPECT_EQ(logica.Gateway().Conexion.Puerto, 0) << "0 stands for the default HTTP port";
}

TEST_F(Login, ClaveIncorrectaSoloCambiaLasFilas) {
  Entrar(3);
  logica.Form1.txtText1[kNumeroCamaras] = "5";
  logica.Form1.txtText1[kClave] = "KPW912";
  // The earlier login moved to the configuration page; going back makes a wrong page change
  // visible.
  logica.Form1.PaginaActual = kPaginaInicio;
  logica.cmdCommand1_Click();
  EXPECT_EQ(mensajes, std::vector<std::string>{"Clave incorrecta"});
  // The row count is applied before the password is checked, so the five cameras already count
  // here: 5 + 1 rows.
  EXPECT_EQ(logica.Form1.Rows(), 6);
  EXPECT_EQ(logica.Form1.Grid1[4][kColX], "") << "no pre-fill";
  EXPECT_FALSE(logica.Form2.Frame1[4].Visible);
  EXPECT_EQ(logica.Form1.PaginaActual, kPaginaInicio);

  // The fixture's object was unlocked by its first login, so only a fresh one can show that a
  // failed login unlocks nothing.
  Configurador otra(gateway, ajustes, carpeta.Ruta());
  otra.MostrarMensaje = logica.MostrarMensaje;
  otra.Form_Load();
  otra.Form1.txtText1[kNumeroCamaras] = "4";
  otra.cmdCommand1_Click();
  EXPECT_EQ(otra.Form1.Rows(), 5);
  EXPECT_EQ(otra.Form1.PaginaDisponible, (std::array{true, false, false})) << "stays locked";
}

TEST_F(Login, CamposFueraDeRangoNoCambianNada) {
  // Both ends of each range are included, so the cases sit just outside them. The value 115.5 is
  // refused rather than cut down to a valid 115.
  const struct {
    const char* camaras;
    const char* puerto;
    const char* mensaje;
  } casos[] = {
      {"116", "80", "El Numero de camaras debe estar entre 0 y 115."},
      {"-1", "80", "El Numero de camaras debe estar entre 0 y 115."},
      {"115.5", "80", "El Numero de camaras debe estar entre 0 y 115."},
      {"2", "32768", "El Puerto Servidor Web debe estar entre 0 y 32767."},
      {"2", "-1", "El Puerto Servidor Web debe estar entre 0 y 32767."},
  };
  // Leaves two rows and simweb's port as the known state that each refused login must preserve.
  Entrar(1);
  for (const auto& c : casos) {
    SCOPED_TRACE(c.camaras + std::string(" ") + c.puerto);
    logica.Form1.txtText1[kNumeroCamaras] = c.camaras;
    logica.Form1.txtText1[kPuertoServidor] = c.puerto;
    mensajes.clear();
    logica.cmdCommand1_Click();
    EXPECT_EQ(mensajes, std::vector<std::string>{c.mensaje});
    EXPECT_EQ(logica.Form1.Rows(), 2);
    EXPECT_FALSE(logica.Form2.Frame1[2].Visible);
    EXPECT_EQ(logica.Gateway().Conexion.Puerto, simweb.Puerto());
  }
}

TEST_F(Login, LaCajaSigueASuFila) {
  // Camera 3 starts at 270, 20. Numbers are read from the front of the text, so "12abc" and "12.5"
  // both give 12 and an empty cell gives 0, while a negative width is passed on as it is. The
  // height is 140 where the case does not change it, because the whole row is copied to the box.
  const struct {
    const char* nombre;
    int columna;
    std::string texto;
    int x, y, ancho, alto;
    std::string caption;
  } casos[] = {
      {"Alto", kColAlto, "200", 270, 20, 100, 200, ""},
      {"Nombre", kColNombre, "Norte", 270, 20, 100, 140, "Norte"},
      {"XConLetras", kColX, "12abc", 12, 20, 100, 140, ""},
      {"XConMitad", kColX, "12.5", 12, 20, 100, 140, ""},
      {"AnchoNegativo", kColAncho, "-40", 270, 20, -40, 140, ""},
      {"YVacia", kColY, "", 270, 0, 100, 140, ""},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    Entrar(3);
    logica.Form1.Grid1[3][c.columna] = c.texto;
    logica.Grid1_CellChanged(3, c.columna);
    const Caja& caja = logica.Form2.CajaCamara[3];
    EXPECT_EQ((std::array{caja.X, caja.Y, caja.Ancho, caja.Alto}),
              (std::array{c.x, c.y, c.ancho, c.alto}));
    const Marco& m = logica.Form2.Frame1[3];
    EXPECT_EQ((std::array{m.Left, m.Top, m.Width, m.Height}),
              (std::array{c.x, c.y, c.ancho, c.alto}));
    EXPECT_EQ(m.Caption, c.caption);
    // The login in the next round resets positions and sizes but not the name, which would
    // otherwise show up as the next caption.
    logica.Form1.Grid1[3][kColNombre].clear();
  }
}

TEST_F(Login, AvisaAlCargarSiOtrosPuedenLeerLaClave) {
  mensajes.clear();
  // The key file already exists from the fixture's setup, with no read access for others, so
  // loading again is silent.
  logica.Form_Load();
  EXPECT_EQ(mensajes, std::vector<std::string>{});
  // Adds one bit and keeps the owner's access, so the warning comes from that bit and not from a
  // failed read.
  std::filesystem::permissions(carpeta / kArchivoClaveInstalacion,
                               std::filesystem::perms::others_read,
                               std::filesystem::perm_options::add);
  logica.Form_Load();
  ASSERT_EQ(mensajes.size(), 1u);
  EXPECT_TRUE(mensajes[0].starts_with("Atencion: otros usuarios pueden leer el archivo de claves"));
}

// Our own text comes first, in Spanish; a library's text in English may only follow it.
TEST_F(Login, UnaClaveQueNoSePuedeComprobarSeExplica) {
  const std::string ini = (carpeta / kArchivoAjustesMirafen).string();
  const struct {
    const char* nombre;
    std::function<void()> preparar;
    std::string mensaje;  // the start of the message
  } casos[] = {
      {"ClaveVacia",
       [&] { carpeta.Escribir(kArchivoAjustesMirafen, "[Configuracion]\nclave_operador=\n"); },
       "No se pudo comprobar la clave: la clave guardada en " + ini + " esta vacia"},
      {"ArchivoIlegible",
       [&] {
         // A folder in place of the ini cannot be read as a file even by root, so this case needs
         // no lowered capabilities.
         std::filesystem::remove(ini);
         std::filesystem::create_directory(ini);
       },
       "No se pudo comprobar la clave: "},
  };
  for (const auto& c : casos) {
    SCOPED_TRACE(c.nombre);
    c.preparar();
    logica.Form1.txtText1[kClave] = kClaveEntrega;
    mensajes.clear();
    logica.cmdCommand1_Click();
    ASSERT_EQ(mensajes.size(), 1u);
    EXPECT_TRUE(mensajes[0].starts_with(c.mensaje)) << mensajes[0];
    EXPECT_GT(mensajes[0].size(), std::string("No se pudo comprobar la clave: ").size());
    // No login has succeeded on this object, so a check that fails must leave the configuration
    // page locked.
    EXPECT_EQ(logica.Form1.PaginaDisponible[kPaginaConfiguracion], false);
  }
}

TEST_F(Login, LaCajaSeColocaConElDesplazamiento) {
  Entrar(1);
  logica.Form2.HScroll1 = 100;
  logica.Form2.VScroll1 = 5;
  // The cell's text is unchanged; the call alone places the box again with the new scroll values:
  // 30 - 100 = -70 and 20 - 5 = 15.
  logica.Grid1_CellChanged(1, kColX);
  EXPECT_EQ(logica.Form2.Frame1[1].Left, -70);
  EXPECT_EQ(logica.Form2.Frame1[1].Top, 15);
}

}  // namespace
}  // namespace zunel::prueba
