#pragma once
// Tests of unreadable files and read-only folders run as root in CI, where file permissions do
// not bind. This lowers the calling thread's capabilities that bypass them, for one scope, so
// the kernel refuses as it would for an ordinary user.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace zunel::prueba {

class SinPrivilegiosDeArchivos {
 public:
  SinPrivilegiosDeArchivos() {
    cabecera_ = {_LINUX_CAPABILITY_VERSION_3, 0};
    if (syscall(SYS_capget, &cabecera_, antes_) != 0) return;
    __user_cap_data_struct menos[2] = {antes_[0], antes_[1]};
    menos[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    activo_ = syscall(SYS_capset, &cabecera_, menos) == 0;
  }
  ~SinPrivilegiosDeArchivos() {
    if (activo_) syscall(SYS_capset, &cabecera_, antes_);
  }
  SinPrivilegiosDeArchivos(const SinPrivilegiosDeArchivos&) = delete;
  SinPrivilegiosDeArchivos& operator=(const SinPrivilegiosDeArchivos&) = delete;

 private:
  __user_cap_header_struct cabecera_{};
  __user_cap_data_struct antes_[2]{};
  bool activo_ = false;
};

}  // namespace zunel::prueba
