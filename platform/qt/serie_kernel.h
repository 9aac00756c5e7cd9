#pragma once
// What the Linux serial driver can do for a Modbus master beyond termios: hand received bytes
// over at once, and drive an RS-485 transmitter from RTS.

#include <string>

namespace zunel {

// Asks the driver for low latency (ASYNC_LOW_LATENCY; an FTDI adapter then drops its latency
// timer to 1 ms). False where the device refuses, as a pty does; the line works as before.
bool PedirBajaLatencia(int fd);

// Turns on the kernel's RS-485 mode with RTS high while sending. Empty when done, else the
// system's reason.
std::string ActivarModoRs485(int fd);

}  // namespace zunel
