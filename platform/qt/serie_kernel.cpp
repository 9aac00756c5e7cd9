/*
 * Sets two serial driver options through ioctl, each reporting failure to its caller.
 */
#include "platform/qt/serie_kernel.h"

#include <linux/serial.h>
#include <linux/tty_flags.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <cstring>

namespace zunel {

bool PedirBajaLatencia(int fd) {
  // The settings are read first and written back whole, so only the latency flag changes; if
  // already set, nothing is written.
  serial_struct serie{};
  if (fd < 0 || ioctl(fd, TIOCGSERIAL, &serie) != 0) return false;
  if (serie.flags & ASYNC_LOW_LATENCY) return true;
  serie.flags |= ASYNC_LOW_LATENCY;
  return ioctl(fd, TIOCSSERIAL, &serie) == 0;
}

std::string ActivarModoRs485(int fd) {
  if (fd < 0) return std::strerror(EBADF);
  serial_rs485 modo{};
  modo.flags = SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
  if (ioctl(fd, TIOCSRS485, &modo) != 0) return std::strerror(errno);
  return {};
}

}  // namespace zunel
