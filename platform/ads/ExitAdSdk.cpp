/*
 * Plays the SDK's side of the exit page. A prepare call stores the placement with its receiver's
 * name, a show call moves that entry into the single page on screen, and ClosePage clears it.
 * State changes at once, while the answers are posted to the dispatch queue and find their
 * receiver by name on delivery.
 */
#include "platform/ads/ExitAdSdk.h"

#include <memory>
#include <utility>

#include "platform/core/Dispatch.h"
#include "platform/core/Log.h"

namespace platform::ads {
namespace {

// Holds the one instance, so that Reset can destroy it and queued messages can tell whether one
// exists.
std::unique_ptr<ExitAdSdk>& Slot() {
    static std::unique_ptr<ExitAdSdk> instance;
    return instance;
}

std::string Text(const ExitAdSdk::Arg& arg) {
    if (const auto* s = std::get_if<std::string>(&arg)) return *s;
    if (const auto* b = std::get_if<bool>(&arg)) return *b ? "true" : "false";
    return std::to_string(std::get<int>(arg));
}

bool AllText(const std::vector<ExitAdSdk::Arg>& args, size_t count) {
    if (args.size() != count) return false;
    for (const auto& arg : args)
        if (!std::holds_alternative<std::string>(arg)) return false;
    return true;
}

}  // namespace

ExitAdSdk& ExitAdSdk::Instance() {
    auto& slot = Slot();
    if (!slot) slot = std::make_unique<ExitAdSdk>();
    return *slot;
}

// Drops receivers, prepared placements and the recorded calls too. References from an earlier
// Instance() call dangle afterwards.
void ExitAdSdk::Reset() { Slot().reset(); }

void ExitAdSdk::CallStatic(const std::string& method, const std::vector<Arg>& args) {
    std::string record = method + "(";
    for (size_t i = 0; i < args.size(); ++i) record += (i ? "," : "") + Text(args[i]);
    // Recorded before the method is checked, so rejected calls are listed as well.
    calls_.push_back(record + ")");
    // std::get throws on another type, so a branch may use this only after AllText has passed.
    const auto text = [&](size_t i) { return std::get<std::string>(args[i]); };

    if (method == "prepareInterstitialAd" && (AllText(args, 1) || AllText(args, 2))) {
        const std::string placement = text(0);
        const std::string receiver = args.size() == 2 ? text(1) : std::string();
        // Preparing a placement again replaces its receiver.
        prepared_[placement] = receiver;
        if (loadFailure_) Send(receiver, "onFailureBinding", *loadFailure_);
        else Send(receiver, "onLoadBinding", placement);
    } else if (method == "showInterstitialAd" && AllText(args, 1)) {
        const auto found = prepared_.find(text(0));
        // An unprepared placement, or a page already on screen, is ignored without an answer.
        if (found == prepared_.end() || shown_) return;
        // Copied before the erase, which destroys the strings found points to. Each further show
        // of the placement needs a new prepare.
        shown_ = Page{found->first, found->second};
        prepared_.erase(found);
        Send(shown_->handlerName, "onShowBinding", "");
    } else if (method == "setCustomData" && AllText(args, 2)) {
        customData_[text(0)] = text(1);
    } else if (method == "deleteCustomData" && AllText(args, 1)) {
        customData_.erase(text(0));
    } else if (method == "clearCustomData" && args.empty()) {
        customData_.clear();
    } else if (method == "setCOPPA" || method == "setGDPR" || method == "showBannerAd" || method == "removeBannerAd") {
        // Consent flags and banners: accepted; the simulated SDK shows no banners.
    } else {
        LUMO_LOG_ERROR("exit ad: no static method " + method + " with these arguments");
    }
}

void ExitAdSdk::RegisterReceiver(const std::string& objectName, Receiver receiver) {
    receivers_[objectName] = std::move(receiver);
}

void ExitAdSdk::UnregisterReceiver(const std::string& objectName) { receivers_.erase(objectName); }

bool ExitAdSdk::ClosePage(CloseType type) {
    if (!shown_) return false;
    // The name must outlive the reset. The page is gone before any message goes out, so a handler
    // may show another at once.
    const std::string receiver = shown_->handlerName;
    shown_.reset();
    if (type == Click) Send(receiver, "onClickBinding", "");
    Send(receiver, "onCloseBinding", std::to_string(static_cast<int>(type)));
    return true;
}

void ExitAdSdk::Send(const std::string& receiver, std::string method, std::string arg) {
    // Looked up at delivery: a receiver gone by then gets nothing, as a
    // message to a missing object is dropped.
    Dispatch::Post([receiver, method = std::move(method), arg = std::move(arg)] {
        // Checks the slot instead of capturing this, because Reset may have destroyed the sender
        // while the message waited.
        if (!Slot()) return;
        const auto found = Slot()->receivers_.find(receiver);
        if (found == Slot()->receivers_.end()) return;
        // Runs a copy, so a handler that unregisters itself does not destroy the function being
        // executed.
        auto deliver = found->second;
        deliver(method, arg);
    });
}

}  // namespace platform::ads
