#pragma once
// What the ads mediation SDK reports: ad formats, errors, impression data and
// the listeners its events go to.

#include <functional>
#include <string>

namespace platform::ads {

enum class AdFormat { Rewarded, Interstitial, Banner };
enum class BannerPosition { Top, Bottom };

enum class ErrorCode : int {
    Unspecified = -1,
    NotInitialised = -2,
    NotReady = -3,        // show asked for an ad that has not loaded
    AlreadyShowing = -4,  // another full-screen ad is on screen
    ShowFailed = -5,      // the ad broke off while being shown
    NoFill = 204,         // no network had an ad to give
};

struct AdError {
    ErrorCode code = ErrorCode::Unspecified;
    std::string message;
    int Code() const { return static_cast<int>(code); }
};

// Impression data, as every event of a shown ad carries it.
struct AdInfo {
    AdFormat format = AdFormat::Rewarded;
    std::string adUnitId;
    std::string networkName;
    std::string placement;
    double revenue = 0;             // of this impression, in the account's currency
    std::string revenuePrecision;   // "estimated" for the simulated network
    std::string countryCode;        // two letters, upper case
};

struct Reward {
    std::string label;
    int amount = 0;
};

// Events of rewarded and interstitial ads. For one shown ad they come in this
// order: displayed, revenue paid, [clicked...], reward received (rewarded, once
// watched to the end), hidden. A show that fails reports display failed; one
// that breaks off while on screen reports display failed, then hidden.
struct FullscreenListener {
    std::function<void(const AdInfo&)> onLoaded;
    std::function<void(const std::string& adUnitId, const AdError&)> onLoadFailed;
    std::function<void(const AdInfo&)> onDisplayed;
    std::function<void(const AdInfo&, const AdError&)> onDisplayFailed;
    std::function<void(const AdInfo&)> onClicked;
    std::function<void(const AdInfo&)> onHidden;
    std::function<void(const AdInfo&, const Reward&)> onRewardReceived;
    std::function<void(const AdInfo&)> onRevenuePaid;
};

// Banner events; revenue is paid each time a loaded banner becomes visible.
struct BannerListener {
    std::function<void(const AdInfo&)> onLoaded;
    std::function<void(const std::string& adUnitId, const AdError&)> onLoadFailed;
    std::function<void(const AdInfo&)> onClicked;
    std::function<void(const AdInfo&)> onRevenuePaid;
};

}  // namespace platform::ads
