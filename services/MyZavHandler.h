#pragma once
// The game's receiver of the exit interstitial: it shows the page once it
// has loaded, silences the game while the page is up, and ends the app when
// the player leaves from it. One kept object named "interstitialhandler".

#include <functional>
#include <string>

#include "services/ZavPub.h"

class MyZavHandler : public ZavPub::EventHandler {
public:
    static constexpr const char* kHandlerName = "interstitialhandler";
    static constexpr const char* kPlacement = "interstitial";

    MyZavHandler() { handlerName = kHandlerName; }

    // Made once, on a kept object, when the game first needs it.
    static MyZavHandler& Instance();
    // How the app ends at once (the window's quit); none: nothing happens.
    static void SetQuitApplication(std::function<void()> quit);

protected:
    void Awake() override;
    void OnDestroy() override;
    void onFailure(const std::string& error) override;
    void onLoad(const std::string& placementId) override;
    void onShow() override;
    void onClick() override;
    void onClose(int type) override;
    void onVideoCompleted(bool verify) override;
};
