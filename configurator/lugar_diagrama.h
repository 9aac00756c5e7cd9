#pragma once
// Where the diagram window opens: beside the configurator window, on the screen that window is
// on. All rectangles are window frames in the screen's pixels.

#include "configurator/diagrama.h"

namespace zunel {

// Right of Form1, else left of it, below it or above it, the first of these that lies whole on
// the screen. When none does, the one of them moved onto the screen (or the screen's bottom right
// corner) that leaves the "Procesar" button free and covers the least of Form1.
Rectangulo LugarDiagrama(const Rectangulo& form1, const Rectangulo& boton, int ancho, int alto,
                         const Rectangulo& pantalla);

}  // namespace zunel
