#pragma once
// `sostel --autoarranque on|off`: the installer's one command that makes the operator's desktop
// session start sostel, or no longer start it.

#include <optional>

namespace zunel {

// Empty when the arguments are not this option (the normal start goes on); otherwise the
// option has been handled and this is the exit code. Needs no display.
std::optional<int> AtenderAutoarranque(int argc, char** argv);

}  // namespace zunel
