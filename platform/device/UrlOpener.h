#pragma once
// Opens web pages and store pages in the system's browser or store app.
// Only "https://" and the two store schemes ("market://", "itms-apps://")
// are opened; anything else (plain http, file:, javascript:, a bare path) is
// refused and logged, because a link from configuration or the network must
// never run or expose anything on the player's machine.
//
// The link is handed to xdg-open as one argument of a spawned process, never
// through a shell. Headless runs (env LUMO_HEADLESS=1 or the setting
// "device.headless") open nothing and only record the link.

#include <string>
#include <string_view>
#include <vector>

namespace platform::device {

class UrlOpener {
public:
    static UrlOpener& Instance();
    // A fresh opener with nothing recorded (tests).
    static void Reset();

    // True when the link was accepted: opened (or recorded when headless).
    bool Open(std::string_view url);

    // The scheme test Open applies; also refuses spaces and control characters.
    static bool IsAllowed(std::string_view url);
    static bool IsHeadless();

    // Every accepted link of this run, in order.
    const std::vector<std::string>& opened() const { return opened_; }

private:
    std::vector<std::string> opened_;
};

}  // namespace platform::device
