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
//
// Whether the page reached a browser is known only later: xdg-open answers
// with its exit status once it has handed the link on (or found no browser).
// A caller that must tell the player passes a result callback; it runs on
// the main thread, once, false for a refused link, a missing xdg-open or a
// failed exit status.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::device {

class UrlOpener {
public:
    static UrlOpener& Instance();
    // A fresh opener with nothing recorded (tests).
    static void Reset();

    using Result = std::function<void(bool opened)>;

    // True when the link was accepted: handed to xdg-open (or recorded when
    // headless). `onResult`, when given, runs at once for a refused link or a
    // launcher that did not start, else through the dispatch queue when
    // xdg-open exits (at once with true when headless).
    bool Open(std::string_view url, Result onResult = {});

    // A "mailto:" link, opened only when its address is exactly
    // `allowedAddress` (a plain address of letters, digits and ".@_+-"),
    // followed by nothing or by "?" and an encoded query without spaces or
    // control characters. Otherwise refused like Open.
    bool OpenMail(std::string_view url, std::string_view allowedAddress, Result onResult = {});
    static bool IsAllowedMail(std::string_view url, std::string_view allowedAddress);

    // The scheme test Open applies; also refuses spaces and control characters.
    static bool IsAllowed(std::string_view url);
    static bool IsHeadless();

    // Every accepted link of this run, in order.
    const std::vector<std::string>& opened() const { return opened_; }

private:
    bool Launch(std::string_view url, Result onResult);

    std::vector<std::string> opened_;
};

}  // namespace platform::device
