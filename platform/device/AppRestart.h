#pragma once
// Restarting the app from inside itself. A desktop build does not relaunch
// itself: the call is logged (ENABLE_LOG builds) and the run goes on.

namespace platform::device {

void RestartApp();

}  // namespace platform::device
