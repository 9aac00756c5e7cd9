// The save of the configuration panels, the login, the menus and the option controls.
#include <string>

#include "console/consola_pravik.h"
#include "console/tipos_grilla.h"
#include "platform/numeros.h"

namespace zunel {

void ConsolaPravik::Escribir(const std::string& clave, const std::string& valor,
                             std::string& errores) {
  if (auto e = d_.registro.SaveRegString(kAppName, kSeccion, clave, valor))
    errores += clave + ": " + e->mensaje + "\r\n";
}

void ConsolaPravik::Command4(int indice) {
  auto& motor = d_.motor;
  if (indice == 0) motor.controles.Timer1Habilitado = true;
  if (indice == 1) motor.controles.Timer1Habilitado = false;
  if (indice == 2) motor.puertos.ReiniciarDevCon();
}

void ConsolaPravik::Command1() {
  auto& motor = d_.motor;
  auto& datos = d_.almacen;
  // The button stands below the login frame too: the guarded panels save only after a login.
  if ((PanelActual == 2 || PanelActual == 3) && UsuarioActual.empty()) {
    d_.ui.MostrarMensaje(kAppName, "Ingrese usuario y clave para guardar la configuracion.");
    return;
  }
  std::string errores;
  auto marca = [](bool b) { return std::string(b ? "1" : "0"); };
  if (PanelActual == 1) {
    Escribir("lectura_inicio", marca(c_.Check1), errores);
    Escribir("Archivo_SAF", marca(datos.controles.CheckSAF), errores);
    Escribir("minimizado_inicio", marca(c_.Check2), errores);
    Escribir("msaccess", marca(c_.chkGrabarEn), errores);
    Escribir("nocrc", marca(c_.chkNoGenera), errores);
    Escribir("lectura_agrupada", marca(c_.chkLecturaAgrupada), errores);
    if (c_.Check1) motor.controles.Timer1Habilitado = true;
    if (c_.Check2) VentanaMinimizada();
    if (c_.chkGrabarEn) datos.estado.GrabarEnAccess = true;
    motor.estado.NoGeneraCRC = c_.chkNoGenera;
    Escribir("diferencia", c_.Txtdiferencia, errores);
    Escribir("espera_modulo_caido", c_.txtEsperaModulo, errores);
    AplicarVentanas();
  } else if (PanelActual == 2) {
    Escribir("dbserver", datos.controles.Textdbserver, errores);
    Escribir("dbbase", datos.controles.Textdbbase, errores);
    Escribir("dbprovider", datos.controles.txtProvider, errores);
  } else if (PanelActual == 3) {
    Escribir("comcfg", motor.controles.Textcomcfg[0], errores);
    Escribir("com", motor.controles.Textcom[0], errores);
    Escribir("com2cfg", motor.controles.Textcomcfg[1], errores);
    Escribir("com2", motor.controles.Textcom[1], errores);
    // Lines 3 to 8 have no field: an installer's edit of pravik.ini counts from this save.
    LeerLineas(2);
    AplicarVentanas();
  }
  // A setting that could not be written is shown; the other steps still run.
  if (!errores.empty())
    d_.ui.MostrarMensaje(kAppName, "No se pudo guardar la configuracion:\r\n" + errores);

  if (PanelActual == 2) datos.conexionBase.ConectarBaseDatos();
  if (PanelActual == 3) {
    ReconstruirTabla();
    // A point made here is named as the module grid shows it.
    const auto nombre = [](int16_t modulo, int16_t tipo) {
      return TextoTipo(tipo) + " " + std::to_string(modulo);
    };
    if (auto falla = datos.persistencia.ReiniciarLecturas(nombre)) {
      d_.ui.MostrarMensaje(kAppName, "No se pudo reescribir la tabla de lecturas:\r\n" + *falla);
    } else {
      AvisarPuntosSinSensor();
    }
  }
  // Every save asks again the modules that refused the grouped read: one may have been replaced.
  motor.lector.FijarLecturaAgrupada(c_.chkLecturaAgrupada);
  for (int linea = 0; linea < kLineas; ++linea) motor.puertos.AbrirPuerto(linea);
}

void ConsolaPravik::AvisarPuntosSinSensor() {
  // On SQL Server the web application owns zq_sensorxcamara: a point it has no row for would be
  // lost at the next start without a word.
  std::string texto;
  for (const auto& [modulo, tipo] : d_.almacen.persistencia.PuntosSinSensor()) {
    const std::string linea = "El punto " + std::to_string(modulo) + "/" + std::to_string(tipo) +
                              " no tiene fila en zq_sensorxcamara: no se leera al reiniciar";
    d_.motor.registro.Registrar(linea, true);
    texto += linea + "\r\n";
  }
  if (!texto.empty()) d_.ui.MostrarMensaje(kAppName, texto);
}

void ConsolaPravik::ReconstruirTabla() {
  auto& tabla = d_.motor.tabla;
  const auto& g = c_.grilla;
  int n = 0;
  for (int fila = 1; fila <= kFilasGuardadas && fila < g.Filas(); ++fila) {
    auto tipo = CodigoTipo(g.Texto(fila, kColumnaTipo));
    if (!tipo) continue;
    Lectura& p = tabla.Lecturas[n];
    p.DirTipo = *tipo;
    // A number that does not fit 16 bits is no address or value: it reads as 0.
    p.DirModulo = RedondearInt16(NumeroInicial(g.Texto(fila, kColumnaDireccion))).value_or(0);
    p.Valor = RedondearInt16(NumeroInicial(g.Texto(fila, kColumnaValor))).value_or(0);
    p.Errores = 0;
    ++n;
  }
  tabla.NumLecturas = static_cast<int16_t>(n);
  // The trend keeps the past of the points that remain.
  d_.motor.historia.Seguir(tabla);
}

bool ConsolaPravik::ClaveCorrecta() {
  std::string motivo;
  const Comprobacion resultado = d_.claveOperador.Comprobar(c_.txtpassword, &motivo);
  // Why the password could not be checked or kept, never the typed text.
  if (resultado == Comprobacion::Fallo) {
    d_.motor.registro.Registrar("No se puede comprobar la clave del operador: " + motivo, true);
  } else if (!motivo.empty()) {
    d_.motor.registro.Registrar("Clave del operador: " + motivo, true);
  }
  return resultado == Comprobacion::Correcta;
}

void ConsolaPravik::Login() {
  if (c_.txtusuario == "admin" && ClaveCorrecta()) {
    UsuarioActual = "admin";
    c_.FrameLoginVisible = false;
    if (c_.Caption.size() < 8 || c_.Caption.compare(c_.Caption.size() - 8, 8, " (admin)") != 0) {
      c_.Caption += " (admin)";
      AnunciarTitulo();
    }
  } else {
    d_.ui.MostrarMensaje(kAppName, "Usuario o clave incorrecta");
    UsuarioActual.clear();
  }
}

void ConsolaPravik::MostrarPanel(int panel) {
  c_.Frame6Visible = panel == 1;
  c_.FramedbVisible = panel == 2;
  c_.Frame5Visible = panel == 3;
  c_.FrameLoginVisible = panel != 1 && UsuarioActual.empty();
  PanelActual = static_cast<int16_t>(panel);
}

void ConsolaPravik::ClickOpcion(Opcion opcion) {
  auto& motor = d_.motor;
  switch (opcion) {
    case Opcion::chkAvisarCada:
      motor.puertos.Estado.AvisarCadaDesconexion = c_.chkAvisarCada;
      break;
    case Opcion::chkNoGenera:
      motor.estado.NoGeneraCRC = c_.chkNoGenera;
      break;
    case Opcion::chkSoloEmergencia:
      motor.registro.SoloEmergencia = c_.chkSoloEmergencia;
      break;
    case Opcion::chkGenerarC:
      motor.registro.CerrarArchivoLog();
      if (c_.chkGenerarC && !motor.registro.AbrirArchivoLog()) {
        // The option shows what is true: no file, no logging to it.
        c_.chkGenerarC = false;
        motor.registro.Registrar("No se pudo abrir " + (d_.carpeta / "zunel.log").string(), true);
      }
      break;
    case Opcion::Check4:
      if (!c_.Check4) {
        c_.Textfalso.clear();
        CambioTextfalso();
      }
      break;
  }
}

void ConsolaPravik::CambioTextfalso() {
  auto& desde = d_.motor.estado.ValorFalsoDesde;
  const bool hayTexto = c_.Textfalso.find_first_not_of(" \t") != std::string::npos;
  auto valor = RedondearInt16(NumeroInicial(c_.Textfalso));
  desde = (c_.Check4 && hayTexto && valor) ? *valor : 999;
}

void ConsolaPravik::CambioTxtdiferencia() {
  d_.almacen.estado.DiferenciaMinima = DiferenciaDe(c_.Txtdiferencia);
}

void ConsolaPravik::VentanaMinimizada() {
  c_.Minimizada = true;
  // Without a tray a hidden window could never come back: it stays iconified instead.
  c_.BandejaVisible = d_.ui.BandejaDisponible();
}

void ConsolaPravik::ClickBandeja(int boton) {
  if (boton == 1 && c_.Minimizada) {
    c_.Minimizada = false;
    c_.BandejaVisible = false;
  } else if (boton == 2) {
    MenuProgramaPedido = true;
  }
}

void ConsolaPravik::Terminar() {
  c_.BandejaVisible = false;
  c_.Terminar = true;
  d_.motor.estado.Cerrando = true;
  inicio_.Cancelar();
  d_.almacen.estado.ConectandoInicio = false;  // no attempt is left to come
  d_.motor.ciclo.Detener();
}

}  // namespace zunel
