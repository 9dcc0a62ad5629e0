/*
 * Sends ad commands to the SDK by method name, and turns the SDK's named text messages into
 * virtual calls on a scene component. Commands go through the single Plugin, which looks for the
 * SDK's class once, when it is constructed. Replies take a separate path: Awake() registers a
 * callback under the component's name, Receive() picks the entry point, and that calls the hook a
 * subclass overrides. The two halves share no state but the SDK object, so a receiver must be
 * registered under the same name a command passes as handlerName.
 */
#include "services/ZavPub.h"

#include <charconv>
#include <memory>

#include "platform/ads/ExitAdSdk.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

namespace ZavPub {
namespace {

std::unique_ptr<Plugin>& Slot() {
    static std::unique_ptr<Plugin> instance;
    return instance;
}

using Args = std::vector<platform::ads::ExitAdSdk::Arg>;

}  // namespace

Plugin& Plugin::Instance() {
    if (!Slot()) Slot() = std::make_unique<Plugin>();
    return *Slot();
}

// Destroys the current object, so a reference obtained from Instance() earlier dangles after this.
void Plugin::ResetInstance() { Slot().reset(); }

Plugin::Plugin() {
    auto& sdk = platform::ads::ExitAdSdk::Instance();
    // When the class is missing the pointer stays null and the error is logged here once; later
    // commands then do nothing, silently.
    if (sdk.HasClass(platform::ads::ExitAdSdk::kPluginClassName)) pluginClass = &sdk;
    else LUMO_LOG_ERROR("ZavPub: the ad SDK's plug-in class is missing");
}

// The do/while makes the call one statement that takes a semicolon. With no extra arguments, as in
// clearCustomData(), the list is simply empty.
#define ZAVPUB_CALL(name, ...) \
    do {                       \
        if (pluginClass) pluginClass->CallStatic(name, Args{__VA_ARGS__}); \
    } while (false)

void Plugin::setCOPPA(bool isCOPPA) { ZAVPUB_CALL("setCOPPA", isCOPPA); }
void Plugin::setGDPR(bool isGDPR) { ZAVPUB_CALL("setGDPR", isGDPR); }
void Plugin::prepareInterstitialAd(const std::string& placementId) {
    ZAVPUB_CALL("prepareInterstitialAd", placementId);
}
void Plugin::prepareInterstitialAd(const std::string& placementId, const std::string& handlerName) {
    ZAVPUB_CALL("prepareInterstitialAd", placementId, handlerName);
}
void Plugin::showInterstitialAd(const std::string& placementId) { ZAVPUB_CALL("showInterstitialAd", placementId); }
void Plugin::showBannerAd(const std::string& placementId, BannerPosition position) {
    // A scoped enum does not convert by itself; the SDK gets the number, 2 for Center.
    ZAVPUB_CALL("showBannerAd", placementId, static_cast<int>(position));
}
void Plugin::showBannerAd(const std::string& placementId, BannerPosition position, const std::string& handlerName) {
    ZAVPUB_CALL("showBannerAd", placementId, static_cast<int>(position), handlerName);
}
void Plugin::removeBannerAd(const std::string& placementId) { ZAVPUB_CALL("removeBannerAd", placementId); }
void Plugin::setCustomData(const std::string& key, const std::string& data) {
    ZAVPUB_CALL("setCustomData", key, data);
}
void Plugin::deleteCustomData(const std::string& key) { ZAVPUB_CALL("deleteCustomData", key); }
void Plugin::clearCustomData() { ZAVPUB_CALL("clearCustomData"); }

#undef ZAVPUB_CALL

void EventHandler::onCloseBinding(const std::string& type) {
    int value = 0;
    const char* end = type.data() + type.size();
    const auto parsed = std::from_chars(type.data(), end, value);
    // from_chars stops at the first non-digit, so the end test is what refuses "2x". "+1", " 2"
    // and a number too large for int fail through the error code, while "2" goes on as CLOSE_EXIT.
    if (type.empty() || parsed.ec != std::errc() || parsed.ptr != end) return;
    onClose(value);
}

bool EventHandler::Receive(const std::string& method, const std::string& arg) {
    if (method == "onFailureBinding") onFailureBinding(arg);
    else if (method == "onLoadBinding") onLoadBinding(arg);
    else if (method == "onShowBinding") onShowBinding(arg);
    else if (method == "onClickBinding") onClickBinding(arg);
    else if (method == "onCloseBinding") onCloseBinding(arg);
    else if (method == "onVideoCompletedBinding") onVideoCompletedBinding(arg);
    else return false;
    return true;
}

void EventHandler::Awake() {
    if (handlerName.empty()) return;
    // The name is copied so that OnDestroy() unregisters the right one even if handlerName changes
    // meanwhile.
    registeredName_ = handlerName;
    std::weak_ptr<const bool> alive = gameObject().AliveToken();
    platform::ads::ExitAdSdk::Instance().RegisterReceiver(
        registeredName_, [this, alive](const std::string& method, const std::string& arg) {
            // The callback holds a raw pointer to this component, so the token is tested before
            // anything is touched; a message arriving after the object is gone is dropped.
            if (!alive.expired()) Receive(method, arg);
        });
}

void EventHandler::OnDestroy() {
    // An empty name means Awake() registered nothing.
    if (!registeredName_.empty()) platform::ads::ExitAdSdk::Instance().UnregisterReceiver(registeredName_);
}

}  // namespace ZavPub
