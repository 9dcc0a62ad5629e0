#pragma once
// The ads component: starts the mediation SDK when it is created, turns the
// SDK's events into calls of the facade, passes pause and resume on, and
// steps the SDK once per frame (its loads, its events and the countdown of
// the ad on screen move only then).
//
// Settings: the SDK's app key per platform, "ads.android_sdk_key" and
// "ads.ios_sdk_key"; any other platform starts with "unexpected_platform".

#include <string>

#include "platform/scene/Component.h"

namespace ZAV::NetworkSystem {

class Ad : public platform::Component {
public:
    struct AdSettings {
        std::string androidAppKey;
        std::string iosAppKey;
    };

    // The key for the platform the game presents itself as ("Android", "iOS", other).
    static std::string AppKeyFor(const AdSettings& settings, const std::string& platformName);
    static AdSettings SettingsFromConfig();

    AdSettings Settings;
    bool started = false;  // the SDK was started by this component

protected:
    void Awake() override;
    void Update() override;
    void OnApplicationPause(bool paused) override;

private:
    void SubscribeEvents();
};

}  // namespace ZAV::NetworkSystem
