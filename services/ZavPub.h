#pragma once
// The bridge to the makers' own ad SDK and its receiver. Plugin calls the
// SDK's plug-in class by method name and waits for nothing; the SDK answers
// by calling the "...Binding" entry points by name on the receiver object
// registered under handlerName.

#include <string>

#include "platform/scene/Component.h"

namespace platform::ads {
class ExitAdSdk;
}

namespace ZavPub {

enum class BannerPosition : int { Top = 0, Bottom = 1, Center = 2 };

class Plugin {
public:
    static Plugin& Instance();
    // The next Instance() binds the plug-in class again (tests).
    static void ResetInstance();

    Plugin();

    void setCOPPA(bool isCOPPA);
    void setGDPR(bool isGDPR);
    void prepareInterstitialAd(const std::string& placementId);
    void prepareInterstitialAd(const std::string& placementId, const std::string& handlerName);
    void showInterstitialAd(const std::string& placementId);
    void showBannerAd(const std::string& placementId, BannerPosition position);
    void showBannerAd(const std::string& placementId, BannerPosition position, const std::string& handlerName);
    void removeBannerAd(const std::string& placementId);
    void setCustomData(const std::string& key, const std::string& data);
    void deleteCustomData(const std::string& key);
    void clearCustomData();

private:
    // The SDK when it has the plug-in class, bound once; null otherwise.
    platform::ads::ExitAdSdk* pluginClass = nullptr;
};

class EventHandler : public platform::Component {
public:
    static constexpr int CLOSE_SIMPLE = 0;
    static constexpr int CLOSE_CLICK = 1;
    static constexpr int CLOSE_EXIT = 2;

    std::string handlerName;  // set by whoever places the receiver

    // The entry points the SDK calls by name, each with one text argument.
    void onFailureBinding(const std::string& error) { onFailure(error); }
    void onLoadBinding(const std::string& placementId) { onLoad(placementId); }
    void onShowBinding(const std::string&) { onShow(); }
    void onClickBinding(const std::string&) { onClick(); }
    // Only a whole decimal number reaches onClose; any other text is dropped,
    // so it can never be taken for an exit.
    void onCloseBinding(const std::string& type);
    // True only for "Y".
    void onVideoCompletedBinding(const std::string& verify) { onVideoCompleted(verify == "Y"); }

    // Delivers a message by method name; false for a name it does not have.
    bool Receive(const std::string& method, const std::string& arg);

protected:
    virtual void onFailure(const std::string& error) { (void)error; }
    virtual void onLoad(const std::string& placementId) { (void)placementId; }
    virtual void onShow() {}
    virtual void onClick() {}
    virtual void onClose(int type) { (void)type; }
    virtual void onVideoCompleted(bool verify) { (void)verify; }

    // Registers with the SDK under handlerName.
    void Awake() override;
    void OnDestroy() override;

private:
    std::string registeredName_;
};

}  // namespace ZavPub
