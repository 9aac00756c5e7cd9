#include "acquisition/ciclo_lectura.h"

#include <cmath>
#include <exception>
#include <string>

#include "platform/numeros.h"

namespace zunel {

CicloAdquisicion::CicloAdquisicion(Dependencias d) : d_(d) {}

template <class Paso>
void CicloAdquisicion::Proteger(const char* nombre, Paso&& paso) {
  // A fault in one step must not take the others, or the next tick, with it.
  try {
    paso();
  } catch (const std::exception& e) {
    d_.registro.Registrar(std::string("Falla inesperada en ") + nombre + ": " + e.what(), true);
  } catch (...) {
    d_.registro.Registrar(std::string("Falla inesperada en ") + nombre, true);
  }
}

void CicloAdquisicion::TickTimer1() {
  auto& estado = d_.estado;
  if (estado.Cerrando) return;
  if (!estado.CicloEnCurso) {
    if (estado.EscrituraEnCurso) return;
    Proteger("el ciclo de lectura", [this] { CicloLectura(); });
    if (estado.Cerrando) return;
    Proteger("la revision de la base", [this, &estado] {
      int mes = d_.reloj.HoraLocal().mes;
      if (mes != estado.MesRevisado) {
        // Marked first: a check that fails is not retried every second.
        estado.MesRevisado = static_cast<int16_t>(mes);
        d_.pasos.MantenimientoBase();
      }
    });
    if (estado.ValorFalsoDesde != 0) {
      Proteger("la publicacion de la fecha", [this, &estado] {
        EnCurso enCurso(estado.CicloEnCurso);
        d_.ui.ProcesarEventos();
        if (estado.Cerrando) return;
        d_.pasos.PublicarFecha(d_.reloj.HoraLocal());
        d_.reloj.Dormir(kPausaTrasFecha);
      });
    }
  }
  if (!estado.EscrituraEnCurso && !estado.Cerrando)
    Proteger("la cola de escritura", [this] { d_.pasos.ColaEscritura(); });
}

void CicloAdquisicion::Escalar(Lectura& punto) const {
  const auto& e = d_.escalas;
  for (int j = 0; j <= e.UltimaEscala && j < TablaEscalas::kCapacidad; ++j) {
    const Escala& escala = e.Escalas[j];
    if (punto.NombreModulo.find(escala.EscalaNombre) == std::string::npos) continue;
    if (punto.Valor > kSinLectura) {
      float valor = punto.Valor;
      if (valor > escala.EscalaMaximo)
        valor = static_cast<float>(RedondearPar(escala.EscalaMaximo));
      // A scaled value that does not fit 16 bits is no reading.
      auto escalado = RedondearInt16(valor * escala.EscalaFactor);
      punto.Valor = escalado ? *escalado : kSinLectura;
    }
    return;
  }
}

int CicloAdquisicion::LineaDePunto(const Lectura& punto) const {
  // Simulated points use no line.
  if (punto.DirModulo >= d_.estado.ValorFalsoDesde) return -1;
  return MaestroModbus::LineaDeDireccion(punto.DirModulo);
}

void CicloAdquisicion::Terminar(int i, int linea, int16_t anterior, int32_t valor, Cuenta& cuenta) {
  Lectura& punto = d_.tabla.Lecturas[i];
  punto.Valor = static_cast<int16_t>(valor);
  Escalar(punto);
  if (linea >= 0) ++cuenta.balance.puntos[linea];
  if (punto.Valor == kSinLectura) {
    if (d_.estado.NoGeneraCRC && punto.Errores < 10) {
      punto.Valor = anterior;
    } else {
      ++cuenta.fallas;
      if (linea >= 0) ++cuenta.balance.fallas[linea];
      if (i == 0) d_.puertos.AbrirPuerto(punto.DirModulo > 250 ? 1 : 0);
    }
    if (punto.Errores < INT16_MAX) ++punto.Errores;
  } else {
    punto.Errores = 0;
  }
  // The bar counts the points done, which in table order is the index of the last one.
  const int hechos = cuenta.terminados++;
  if (hechos % 2 == 1 && hechos <= d_.controles.ProgresoMaximo) d_.controles.ProgresoValor = hechos;
}

void CicloAdquisicion::RecorrerEnOrden(int total, Cuenta& cuenta) {
  for (int i = 0; i < total && !d_.estado.Cerrando; ++i) {
    const Lectura& punto = d_.tabla.Lecturas[i];
    const int linea = LineaDePunto(punto);
    const int16_t anterior = punto.Valor;
    Terminar(i, linea, anterior, d_.lector.LeerPunto(punto.DirModulo, punto.DirTipo, 1), cuenta);
  }
}

void CicloAdquisicion::CicloLectura() {
  auto& estado = d_.estado;
  auto& tabla = d_.tabla;
  auto& controles = d_.controles;
  if (estado.CicloEnCurso) return;
  EnCurso enCurso(estado.CicloEnCurso);
  const double t0 = d_.reloj.HoraLocal().SegundosDesdeMedianoche();

  if (tabla.NumLecturas > 1) controles.ProgresoMaximo = tabla.NumLecturas - 1;
  d_.puertos.Estado.YaAvisado = false;
  Cuenta cuenta;
  const int total = std::min<int>(tabla.NumLecturas, TablaPuntos::kCapacidad);
  if (LineasALaVez)
    RecorrerALaVez(total, cuenta);
  else
    RecorrerEnOrden(total, cuenta);
  const int fallas = cuenta.fallas;
  // A cycle cut by the ending has points it never read: its pass would store them as failures.
  if (estado.Cerrando) return;

  // The trend takes the cycle's own values, before a persistence fault can reload the table.
  d_.historia.AnotarCiclo(tabla, d_.reloj.HoraLocal());
  d_.pasos.GuardarLecturas();

  const double t1 = d_.reloj.HoraLocal().SegundosDesdeMedianoche();
  float segundos = static_cast<float>(std::floor((t1 - t0) * 100.0) / 100.0);
  if (segundos <= 0) segundos = 1;  // across midnight
  const int num = tabla.NumLecturas;
  const float velocidad = static_cast<float>(std::floor(num * 10.0 / segundos) / 10.0);
  const std::string textoSegundos = TextoNumero(segundos, 7, SeparadorDecimal);
  const std::string textoVelocidad = TextoNumero(velocidad, 7, SeparadorDecimal);
  const int buenos = num - fallas;

  if (fallas == num) {
    d_.puertos.ReabrirPuerto(0);
    d_.puertos.ReabrirPuerto(1);
    if (++estado.Reconexiones > 20) {
      estado.Reconexiones = 0;
      if (controles.chkDevCon) {
        d_.puertos.ReiniciarDevCon();
        d_.registro.Registrar("Reconectando DEVCON ", true);
      }
    }
    d_.registro.Registrar("No me pude conectar.. reconectando otra vez ", true);
    d_.puertos.MostrarEstado(2);
  } else {
    d_.puertos.ReabrirCaidas(cuenta.balance);
    if (d_.registro.GenerarLog()) {
      d_.registro.Registrar("Ok " + textoSegundos + " (seg). ---   Velocidad :" + textoVelocidad +
                                " (SensoresxSeg). ---   Lectura :" + std::to_string(buenos) +
                                " de " + std::to_string(num),
                            false);
    }
    d_.puertos.MostrarEstado(0);
  }

  if (d_.ui.VentanaVisible()) Mostrar(textoSegundos, textoVelocidad, buenos);
  d_.pasos.CicloCompleto();
}

void CicloAdquisicion::Mostrar(const std::string& segundos, const std::string& velocidad,
                               int buenos) {
  auto& controles = d_.controles;
  const auto& tabla = d_.tabla;
  const int num = tabla.NumLecturas;
  controles.TextTiempo = segundos + " (seg). --- ";
  controles.TextTiempo += "  Velocidad :" + velocidad + " (SensoresxSeg). --- ";
  controles.TextTiempo += "  Lectura :" + std::to_string(buenos) + " de " + std::to_string(num);
  if (num > 0 && controles.ProgresoMaximo >= num - 1) controles.ProgresoValor = num - 1;

  std::string temperaturas = "Temp :";
  for (int i = 0; i < num && i < TablaPuntos::kCapacidad; ++i) {
    const Lectura& p = tabla.Lecturas[i];
    const std::string v = TextoNumero(p.Valor / 10.0, 15, SeparadorDecimal);
    switch (p.DirTipo) {
      case 1:
        temperaturas += v + " / ";
        break;
      case 2:
        temperaturas += "(" + v + ") / ";
        break;
      case 3:
        temperaturas += "*" + v + "* / ";
        break;
      default:
        break;
    }
  }
  d_.registro.Registrar(temperaturas, false);
}

}  // namespace zunel
