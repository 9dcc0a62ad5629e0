#pragma once
// The device utilities of the app-services facade: its copies of the binary
// object files (same paths and form as AppUtil, used by the more-games image
// cache), plain files in the data folder, the vibrator and the restart of the
// app. Vexa_AppHelper derives from this, so the game calls them on the facade.
//
// The vibrator and the restart exist on Android only; on this platform the
// vibration state stays empty and every vibration and restart call does
// nothing, as on any platform that is not Android.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "app/AppUtil.h"

class AppHelperDeviceUtils {
public:
    enum class VibeEffect : int32_t { Default = 0, Click = 1, DoubleClick = 2, HeavyClick = 3, Tick = 4 };

    bool ExistBinaryFile(std::string_view name) const { return AppUtil::ExistBinaryFile(name); }
    template <class T>
    bool SaveBinaryFile(const T& obj, std::string_view name) const {
        return AppUtil::SaveBinaryFile(obj, name);
    }
    template <class T>
    std::optional<T> LoadBinaryData(std::string_view name) const {
        return AppUtil::LoadBinaryData<T>(name);
    }
    bool DeleteBinaryFile(std::string_view name) const { return AppUtil::DeleteBinaryFile(name); }
    bool SaveFilePersistentDataPath(std::string_view bytes, std::string_view fileName) const {
        return AppUtil::SaveFilePersistentDataPath(bytes, fileName);
    }
    bool DeletePersistentDataPathFile(std::string_view fileName) const {
        return AppUtil::DeletePersistentDataPathFile(fileName);
    }

    // Android only: restarts the main activity and ends the process.
    void AppRestartAOS();
    // Android only: reads the SDK level and the vibrator, fills the effect list.
    void InitVibrate_AosNative();
    void Vibrate(VibeEffect effect);
    void Vibrate(int64_t milliseconds, int amplitude);
    void VibratePattern(const std::vector<int64_t>& pattern, int repeat);
    void VibrateCancel();
    void VibrateIOS(VibeEffect effect);

    int AOS_SDK_Ver = 0;                        // the platform's SDK level; 0 off Android
    std::vector<int> Aos_VibeAmplitude_list;    // per VibeEffect; empty off Android
    bool useVibrator = true;                    // set at construction, never cleared
};
