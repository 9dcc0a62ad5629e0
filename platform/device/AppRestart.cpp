/*
 * Logs a restart request and returns, so callers must expect to carry on.
 */
#include "platform/device/AppRestart.h"

#include "platform/core/Log.h"

namespace platform::device {

void RestartApp() { LUMO_LOG_INFO("device: restart requested; the desktop build keeps running"); }

}  // namespace platform::device
