/*
 * Checks links against fixed rules and hands the accepted ones to xdg-open in a child process.
 * Open and OpenMail differ only in their check; both continue in Launch, which answers at once
 * when headless and otherwise calls Spawn, then records the link. A detached thread waits for the
 * child and posts the outcome through Dispatch, so callers' callbacks do not run on that thread.
 */
#include "platform/device/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cstdlib>
#include <memory>
#include <thread>
#include <utility>

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"

extern char** environ;

namespace platform::device {
namespace {

constexpr std::string_view kAllowedSchemes[] = {"https://", "market://", "itms-apps://"};

std::unique_ptr<UrlOpener>& Slot() {
    static std::unique_ptr<UrlOpener> instance;
    return instance;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// What the refusal log may show: the scheme only, since the rest of a link
// can carry a player's data.
std::string SchemeForLog(std::string_view url) {
    std::string scheme;
    // Stops at 16 characters and replaces whatever a scheme cannot contain, so "ht tp:x" is logged
    // as "ht?tp" and no control character reaches the log.
    for (char c : url.substr(0, url.find(':'))) {
        if (scheme.size() == 16) break;
        scheme += std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' ? c : '?';
    }
    return scheme;
}

// Starts xdg-open on the link without waiting for it; a thread of its own
// reaps the child so no zombie is left behind, and posts its verdict.
bool Spawn(const std::string& url, UrlOpener::Result onResult) {
    std::string program = "xdg-open";
    char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself and does not set errno, so `rc` is what gets
    // logged. On false the callback has not been run; that is left to Launch.
    const int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        LUMO_LOG_ERROR("device: could not start xdg-open (error " + std::to_string(rc) + ")");
        return false;
    }
    std::thread([pid, onResult = std::move(onResult)] {
        int status = 0;
        // A child killed by a signal, or one that could not be reaped, counts as not opened and is
        // logged with -1.
        const bool reaped = waitpid(pid, &status, 0) == pid;
        const bool opened = reaped && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        if (!opened) {
            const int code = reaped && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            Dispatch::Post([code] {
                LUMO_LOG_ERROR("device: xdg-open could not open the link (exit status " + std::to_string(code) + ")");
            });
        }
        if (onResult) Dispatch::Post([onResult, opened] { onResult(opened); });
    }).detach();
    return true;
}

}  // namespace

UrlOpener& UrlOpener::Instance() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<UrlOpener>();
    return *slot;
}

// References from an earlier Instance() dangle after this. Waiting threads are unaffected, as they
// capture only the process id and the callback.
void UrlOpener::Reset() { Slot().reset(); }

bool UrlOpener::IsAllowed(std::string_view url) {
    // As unsigned char, bytes from 0x80 up stay above the limit; a signed char would make them
    // negative and refuse them.
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    for (std::string_view scheme : kAllowedSchemes)
        if (StartsWithNoCase(url, scheme) && url.size() > scheme.size()) return true;
    return false;
}

// Only the value "1" forces headless mode; with any other value the setting still decides.
bool UrlOpener::IsHeadless() {
    const char* env = std::getenv("LUMO_HEADLESS");
    if (env && std::string_view(env) == "1") return true;
    return Settings::Instance().GetBool("device.headless", false);
}

bool UrlOpener::IsAllowedMail(std::string_view url, std::string_view allowedAddress) {
    if (allowedAddress.empty() || allowedAddress.find('@') == std::string_view::npos) return false;
    for (unsigned char c : allowedAddress)
        if (!std::isalnum(c) && c != '.' && c != '@' && c != '_' && c != '+' && c != '-') return false;
    constexpr std::string_view kMailTo = "mailto:";
    if (!StartsWithNoCase(url, kMailTo)) return false;
    const std::string_view rest = url.substr(kMailTo.size());
    // The address is compared with case, unlike the "mailto:" before it. What follows must be
    // empty or start with "?", so a longer address that merely begins with the allowed one is
    // refused.
    if (rest.substr(0, allowedAddress.size()) != allowedAddress) return false;
    const std::string_view query = rest.substr(allowedAddress.size());
    if (!query.empty() && query.front() != '?') return false;
    for (unsigned char c : query)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool UrlOpener::OpenMail(std::string_view url, std::string_view allowedAddress, Result onResult) {
    if (!IsAllowedMail(url, allowedAddress)) {
        LUMO_LOG_ERROR("device: refused a mail link that is not to the support address");
        if (onResult) onResult(false);
        return false;
    }
    return Launch(url, std::move(onResult));
}

bool UrlOpener::Open(std::string_view url, Result onResult) {
    if (!IsAllowed(url)) {
        LUMO_LOG_ERROR("device: refused to open a link with scheme \"" + SchemeForLog(url) + "\"");
        if (onResult) onResult(false);
        return false;
    }
    return Launch(url, std::move(onResult));
}

bool UrlOpener::Launch(std::string_view url, Result onResult) {
    std::string link(url);
    if (IsHeadless()) {
        // Runs before the link is added to opened_, so a callback that looks there does not find
        // it yet.
        if (onResult) onResult(true);
    } else if (!Spawn(link, onResult)) {
        if (onResult) onResult(false);
        return false;
    }
    opened_.push_back(std::move(link));
    return true;
}

}  // namespace platform::device
