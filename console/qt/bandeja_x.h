#pragma once
// Whether an X desktop has a system tray right now.

namespace zunel {

// The owner of the tray selection, asked of the X server at each call: Qt answers once for the
// life of the process, so a tray that comes or goes later would go unseen. False off X.
bool HayBandejaX();

}  // namespace zunel
