#include "services/AppHelperDeviceUtils.h"

// This build runs on a desktop, which has neither the Android activity nor a
// vibrator: the state stays empty and the calls change nothing.

void AppHelperDeviceUtils::AppRestartAOS() {}

void AppHelperDeviceUtils::InitVibrate_AosNative() {}

void AppHelperDeviceUtils::Vibrate(VibeEffect) {}

void AppHelperDeviceUtils::Vibrate(int64_t, int) {}

void AppHelperDeviceUtils::VibratePattern(const std::vector<int64_t>&, int) {}

void AppHelperDeviceUtils::VibrateCancel() {}

void AppHelperDeviceUtils::VibrateIOS(VibeEffect) {}
