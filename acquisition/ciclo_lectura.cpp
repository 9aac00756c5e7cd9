/*
 * Starting a cycle resets the shared tally and opens one or more shares of the table; Terminar
 * stores and counts each point as its reading arrives. Once no share is unfinished, an alarm runs
 * Finalizar, which settles the back-offs, records and saves the values, reopens lines and logs the
 * result. A cycle started by the timer then goes on to DespuesDelCiclo, which arms the next start.
 * CicloEnCurso, EscrituraEnCurso and Cerrando decide at each entry what may run, so they are read
 * again after anything that could have changed them.
 */
#include "acquisition/ciclo_lectura.h"

#include <cmath>
#include <exception>
#include <string>

#include "acquisition/parte_ciclo.h"
#include "platform/numeros.h"

namespace zunel {

CicloAdquisicion::CicloAdquisicion(Dependencias d) : d_(d), fin_(d.reloj), cadencia_(d.reloj) {}

CicloAdquisicion::~CicloAdquisicion() {
  // What is on the lines ends while the shares it reports to still exist.
  d_.maestro.Detener();
  // Members are destroyed in reverse order of declaration, so without this the shares would
  // outlive the alarms and the back-off table declared after them.
  partes_.clear();
}

template <class Paso>
void CicloAdquisicion::Proteger(const char* nombre, Paso&& paso) {
  // A fault in one step must not take the others, or the next tick, with it.
  try {
    paso();
  } catch (const std::exception& e) {
    d_.registro.Registrar(std::string("Falla inesperada en ") + nombre + ": " + e.what(), true);
  } catch (...) {
    // What is thrown outside std::exception carries no text, so only the step's name is logged.
    d_.registro.Registrar(std::string("Falla inesperada en ") + nombre, true);
  }
}

void CicloAdquisicion::TickTimer1() {
  auto& estado = d_.estado;
  if (estado.Cerrando) return;
  if (!estado.CicloEnCurso) {
    // A write in progress holds back both the new cycle and the queue until a later tick.
    if (estado.EscrituraEnCurso) return;
    if (d_.reloj.Ahora() >= proximoCiclo_) {
      Proteger("el ciclo de lectura", [this] { Iniciar(true); });
      // The queue follows the cycle's post, as the rest of this tick.
      if (d_.estado.CicloEnCurso) return;
    }
  }
  // Also reached while a cycle is running, so queued writes need not wait for its end.
  if (!estado.EscrituraEnCurso && !estado.Cerrando)
    Proteger("la cola de escritura", [this] { d_.pasos.ColaEscritura(); });
}

// The alarms are cancelled so that no Finalizar or new start fires afterwards. enCurso_ is
// released here because Finalizar, which normally does it, will not run.
void CicloAdquisicion::Detener() {
  d_.maestro.Detener();
  fin_.Cancelar();
  cadencia_.Cancelar();
  partes_.clear();
  enCurso_.reset();
}

// Each step has its own guard, so a failed check or date post still leaves the next cycle armed at
// the end.
void CicloAdquisicion::DespuesDelCiclo() {
  auto& estado = d_.estado;
  Proteger("la revision de la base", [this, &estado] {
    int mes = d_.reloj.HoraLocal().mes;
    if (mes != estado.MesRevisado) {
      // Marked first: a check that fails is not retried every second.
      estado.MesRevisado = static_cast<int16_t>(mes);
      d_.pasos.MantenimientoBase();
    }
  });
  // Counted from the cycle's start, not its end: one begun at 10.0 s that takes 0.4 s is followed
  // at 11.0 s, while one that takes 2.5 s leaves the next already due.
  proximoCiclo_ = inicio_ + kIntervaloTimer1;
  if (estado.ValorFalsoDesde != 0 && !estado.Cerrando) {
    Proteger("la publicacion de la fecha", [this, &estado] {
      // The cycle's own hold was released before this step, so the flag is taken again to keep a
      // cycle from starting inside the post.
      EnCurso enCurso(estado.CicloEnCurso);
      d_.pasos.PublicarFecha(d_.reloj.HoraLocal());
      // A cadence, not a freeze: the window and the queue go on meanwhile.
      proximoCiclo_ = std::max(proximoCiclo_, d_.reloj.Ahora() + kPausaTrasFecha);
    });
  }
  if (estado.Cerrando) return;
  if (!estado.EscrituraEnCurso)
    Proteger("la cola de escritura", [this] { d_.pasos.ColaEscritura(); });
  // The flags are tested when the alarm fires, since they may change after it is armed. If one
  // blocks the start, it is left to a later tick.
  cadencia_.Programar(proximoCiclo_, [this] {
    auto& e = d_.estado;
    if (d_.controles.Timer1Habilitado && !e.Cerrando && !e.CicloEnCurso && !e.EscrituraEnCurso)
      Proteger("el ciclo de lectura", [this] { Iniciar(true); });
  });
}

// The first scale whose name occurs in the module's name is applied and the search ends there, so
// the order of the table decides between several matches.
void CicloAdquisicion::Escalar(Lectura& punto) const {
  const auto& e = d_.escalas;
  for (int j = 0; j <= e.UltimaEscala && j < TablaEscalas::kCapacidad; ++j) {
    const Escala& escala = e.Escalas[j];
    if (punto.NombreModulo.find(escala.EscalaNombre) == std::string::npos) continue;
    // The mark for no reading must pass through unscaled, or Terminar would take it for a value.
    if (punto.Valor > kSinLectura) {
      float valor = punto.Valor;
      // The limit applies before the factor: 500 with a maximum of 400 and a factor of 0.5 gives
      // 200, not 250.
      if (valor > escala.EscalaMaximo)
        valor = static_cast<float>(RedondearPar(escala.EscalaMaximo));
      // A scaled value that does not fit 16 bits is no reading.
      auto escalado = RedondearInt16(valor * escala.EscalaFactor);
      // 30000 with a factor of 2 gives 60000, which does not fit, so Terminar counts the point as
      // failed.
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

// The back-off counts use the raw value, before scaling: a module that answered is not taken for a
// dead one because its scaled value did not fit.
void CicloAdquisicion::Terminar(int i, int linea, int16_t anterior, int32_t valor, bool sondeado) {
  Lectura& punto = d_.tabla.Lecturas[i];
  if (sondeado && EsperaModuloCaido > 0) {
    const int32_t direccion = punto.DirModulo;
    if (direccion >= 1 && direccion <= DiagnosticoLineas::kMaximaDireccion) {
      EsperaModulo& e = esperas_[direccion];
      // Saltar leaves puntos at 0 for a new cycle, so a module is listed at its first point and
      // not again for the others.
      if (e.ciclo != numeroCiclo_ || e.puntos == 0) sondeados_.push_back(direccion);
      e.ciclo = numeroCiclo_;
      ++e.puntos;
      if (valor == kSinLectura) ++e.fallas;
    }
  }
  punto.Valor = static_cast<int16_t>(valor);
  Escalar(punto);
  auto& cuenta = cuenta_;
  if (linea >= 0) ++cuenta.balance.puntos[linea];
  if (punto.Valor == kSinLectura) {
    // With NoGeneraCRC, ten failures in a row keep the previous value and stay out of the tally,
    // as Errores goes from 0 to 9; the eleventh shows as no reading.
    if (d_.estado.NoGeneraCRC && punto.Errores < 10) {
      punto.Valor = anterior;
    } else {
      ++cuenta.fallas;
      if (linea >= 0) ++cuenta.balance.fallas[linea];
      if (i == 0) d_.puertos.AbrirPuerto(LineaNominal(punto.DirModulo));
    }
    // Stops at the limit, since a wrap to negative would pass the test for fewer than 10 errors
    // again.
    if (punto.Errores < INT16_MAX) ++punto.Errores;
  } else {
    punto.Errores = 0;
  }
  // The bar counts the points done, which in table order is the index of the last one.
  const int hechos = cuenta.terminados++;
  // Moves on every second point: with five points it shows 1 and 3, and Mostrar completes it to 4.
  if (hechos % 2 == 1 && hechos <= d_.controles.ProgresoMaximo) d_.controles.ProgresoValor = hechos;
}

bool CicloAdquisicion::Saltar(int32_t direccion) {
  const int n = EsperaModuloCaido;
  if (n <= 0 || direccion < 1 || direccion > DiagnosticoLineas::kMaximaDireccion) return false;
  EsperaModulo& e = esperas_[direccion];
  // The choice is made at the module's first point of the cycle and holds for its other points, so
  // a module is never half polled by it.
  if (e.ciclo == numeroCiclo_) return e.saltar;
  e.ciclo = numeroCiclo_;
  e.puntos = e.fallas = 0;
  e.saltar = false;
  if (e.caidos >= kCiclosParaEspera) {
    // Polled once every n cycles: n - 1 left out, then one asked.
    e.saltar = ++e.saltados < n;
    // With n = 3, saltados goes to 1 and 2 with the module left out, then to 3, when it is asked
    // and the count restarts.
    if (!e.saltar) e.saltados = 0;
  }
  return e.saltar;
}

// A module left out is not listed, so its count of failed cycles stays as it was. One good point
// among those polled is enough to end the back-off.
void CicloAdquisicion::RevisarEsperas() {
  for (const int32_t direccion : sondeados_) {
    EsperaModulo& e = esperas_[direccion];
    if (e.puntos == 0) continue;
    if (e.fallas == e.puntos) {
      // Held at the threshold, so a module that keeps failing when asked stays in the back-off.
      if (e.caidos < kCiclosParaEspera) ++e.caidos;
      if (e.caidos == kCiclosParaEspera) d_.diagnostico.EnEspera(direccion, true);
    } else {
      if (e.caidos >= kCiclosParaEspera) d_.diagnostico.EnEspera(direccion, false);
      e.caidos = e.saltados = 0;
    }
  }
  sondeados_.clear();
}

// Not marked as a tick's cycle, so Finalizar skips DespuesDelCiclo and arms no next start.
void CicloAdquisicion::CicloLectura() {
  Iniciar(false);
}

void CicloAdquisicion::Iniciar(bool porTick) {
  auto& estado = d_.estado;
  auto& tabla = d_.tabla;
  auto& controles = d_.controles;
  if (estado.CicloEnCurso || estado.Cerrando) return;
  enCurso_.emplace(estado.CicloEnCurso);
  cadencia_.Cancelar();
  porTick_ = porTick;
  // The first cycle is number 1, so the entries of esperas_, which begin at 0, count as stale.
  ++numeroCiclo_;
  // The local time serves the duration shown; inicio_, from the clock's instants, serves the
  // scheduling.
  t0_ = d_.reloj.HoraLocal().SegundosDesdeMedianoche();
  inicio_ = d_.reloj.Ahora();

  if (tabla.NumLecturas > 1) controles.ProgresoMaximo = tabla.NumLecturas - 1;
  d_.puertos.Estado.YaAvisado = false;
  cuenta_ = Cuenta{};
  // Bounds the points to the table's capacity, whatever count it declares.
  total_ = std::clamp<int>(tabla.NumLecturas, 0, TablaPuntos::kCapacidad);
  tomado_.assign(static_cast<size_t>(total_), false);
  partes_.clear();
  if (LineasALaVez) {
    for (int l = 0; l < kLineas; ++l) {
      std::array<bool, kLineas> suyas{};
      suyas[l] = true;
      partes_.emplace_back(*this, suyas, false);
    }
  } else {
    std::array<bool, kLineas> todas;
    todas.fill(true);
    partes_.emplace_back(*this, todas, true);
  }
  // Opened only when all are in the list: a share that ended at once, with the next not yet added,
  // would make the cycle look complete.
  for (Parte& p : partes_) p.Abrir();
}

// Further calls before the alarm fires find it armed, so a cycle is finalized once.
void CicloAdquisicion::ParteTerminada() {
  for (const Parte& p : partes_)
    if (!p.Terminada()) return;
  // Its own event: the share that ended may be inside its line's choice.
  if (!fin_.Armada()) fin_.Programar(d_.reloj.Ahora(), [this] { Finalizar(); });
}

void CicloAdquisicion::Finalizar() {
  auto& estado = d_.estado;
  auto& tabla = d_.tabla;
  auto& controles = d_.controles;
  partes_.clear();
  // A cycle cut by the ending has points it never read: its pass would store them as failures.
  if (estado.Cerrando) {
    enCurso_.reset();
    return;
  }
  // A fault anywhere in here still reaches the release of enCurso_ and the rest of the tick below.
  Proteger("el ciclo de lectura", [&] {
    const int fallas = cuenta_.fallas;
    RevisarEsperas();
    // The trend takes the cycle's own values, before a persistence fault can reload the table.
    d_.historia.AnotarCiclo(tabla, d_.reloj.HoraLocal());
    d_.pasos.GuardarLecturas();

    const double t1 = d_.reloj.HoraLocal().SegundosDesdeMedianoche();
    // Cut to hundredths, so 2.347 s becomes 2.34. A cycle under a hundredth gives 0 and is also
    // raised to 1, which keeps the division below valid.
    float segundos = static_cast<float>(std::floor((t1 - t0_) * 100.0) / 100.0);
    if (segundos <= 0) segundos = 1;  // across midnight
    const int num = tabla.NumLecturas;
    // 50 points in 2.34 s make 21.36 per second, cut to 21.3.
    const float velocidad = static_cast<float>(std::floor(num * 10.0 / segundos) / 10.0);
    const std::string textoSegundos = TextoNumero(segundos, 7, SeparadorDecimal);
    const std::string textoVelocidad = TextoNumero(velocidad, 7, SeparadorDecimal);
    const int buenos = num - fallas;
    const Reloj::Instante ahora = d_.reloj.Ahora();

    if (fallas == num) {
      for (int linea = 0; linea < kLineas; ++linea) d_.puertos.ReabrirPuerto(linea);
      // Counting from 0, the 21st cycle with every point failed restarts the count, and the device
      // too if chkDevCon is set.
      if (++estado.Reconexiones > 20) {
        estado.Reconexiones = 0;
        if (controles.chkDevCon) {
          d_.puertos.ReiniciarDevCon();
          d_.registro.Registrar("Reconectando DEVCON ", true);
        }
      }
      d_.registro.Registrar(
          "No me pude conectar.. reconectando otra vez " + d_.puertos.RazonesCerradas(ahora), true);
      d_.puertos.MostrarEstado(2);
    } else {
      d_.puertos.ReabrirCaidas(cuenta_.balance);
      // A line that stays closed while the others read is told too, with its reason.
      if (const std::string razones = d_.puertos.RazonesCerradas(ahora); !razones.empty())
        d_.registro.Registrar("No me pude conectar.. reconectando otra vez " + razones, true);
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
  });
  // Released before the rest of the tick, which takes its own hold for the date post and may start
  // the next cycle.
  enCurso_.reset();
  if (porTick_) DespuesDelCiclo();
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
    // Values are held in tenths: 235 is shown as 23.5.
    const std::string v = TextoNumero(p.Valor / 10.0, 15, SeparadorDecimal);
    // The type sets the marks around the value: none for 1, parentheses for 2, asterisks for 3.
    // Points of other types are left out of the line.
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
