#pragma once
// The makers' own ad SDK, simulated: the exit interstitial shown when the
// player leaves. The game reaches it through a plug-in class found by name
// and calls that class's static methods by name; the SDK answers by sending
// named messages, each with one text argument, to a receiver it knows by
// name. Both ways go through the dispatch queue, so no answer ever arrives
// inside the call that caused it.
//
// "prepareInterstitialAd" loads the exit page (answer "onLoadBinding" with
// the placement, or "onFailureBinding" with an error when loads are set to
// fail); "showInterstitialAd" puts the page on screen ("onShowBinding"). The
// overlay draws CurrentPage() and closes it with ClosePage: back to the game
// ("onCloseBinding" "0"), the advertised game ("onClickBinding", then "1"),
// or leaving the app ("2"). Main thread only.

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace platform::ads {

class ExitAdSdk {
public:
    using Arg = std::variant<std::string, bool, int>;
    // A receiver gets the method name and its one text argument.
    using Receiver = std::function<void(const std::string& method, const std::string& arg)>;
    static constexpr const char* kPluginClassName = "lumo.exitad.PluginBridge";

    struct Page {
        std::string placementId;
        std::string handlerName;
    };
    enum CloseType : int { Simple = 0, Click = 1, Exit = 2 };

    static ExitAdSdk& Instance();
    static void Reset();

    // Whether the SDK has a plug-in class of that name.
    bool HasClass(std::string_view className) const { return className == kPluginClassName; }
    // A static method of the plug-in class by name; unknown names and wrong
    // argument lists are logged and do nothing.
    void CallStatic(const std::string& method, const std::vector<Arg>& args);

    void RegisterReceiver(const std::string& objectName, Receiver receiver);
    void UnregisterReceiver(const std::string& objectName);

    // Tests and the self-test: loads fail with this error text while set.
    void SetLoadFailure(std::optional<std::string> error) { loadFailure_ = std::move(error); }

    std::optional<Page> CurrentPage() const { return shown_; }
    // The overlay's buttons; false when no page is on screen.
    bool ClosePage(CloseType type);
    // Every call the game made, as "method(arg,arg)", in order.
    const std::vector<std::string>& calls() const { return calls_; }
    // Custom data the game set (kept only; the simulated pages do not use it).
    const std::map<std::string, std::string>& customData() const { return customData_; }

private:
    void Send(const std::string& receiver, std::string method, std::string arg);

    std::map<std::string, Receiver> receivers_;
    std::map<std::string, std::string> prepared_;  // placement -> receiver name
    std::map<std::string, std::string> customData_;
    std::optional<Page> shown_;
    std::optional<std::string> loadFailure_;
    std::vector<std::string> calls_;
};

}  // namespace platform::ads
