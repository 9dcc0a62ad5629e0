/*
 * Takes rewarded and interstitial ads from load to screen. A unit goes from Idle to Loading to
 * Ready, and a show returns it to Idle. Both formats share one screen, held in showing_, so one
 * show blocks any other until it ends. Requests that are refused are answered by a queued failure
 * event, while the overlay's buttons answer with false.
 */
#include "platform/ads/Mediation.h"

namespace platform::ads {

void Mediation::Load(AdFormat format, std::string_view adUnitId) {
    if (!initialised_ || adUnitId.empty()) {
        const AdError error{initialised_ ? ErrorCode::Unspecified : ErrorCode::NotInitialised,
                            initialised_ ? "no ad unit id" : "the SDK is not initialised"};
        // Captures the format, not the listener, so the event goes to whichever listener is set on
        // delivery.
        Queue([this, format, id = std::string(adUnitId), error] {
            const auto& listener = ListenerFor(format);
            if (listener.onLoadFailed) listener.onLoadFailed(id, error);
        });
        return;
    }
    Unit& unit = units_[{format, std::string(adUnitId)}];
    if (unit.state == UnitState::Loading) return;  // the answer is on its way
    // The ad is kept and reported again, so a caller waiting for onLoaded gets its answer without
    // a second load.
    if (unit.state == UnitState::Ready) {
        Queue([this, info = Info(format, adUnitId, {})] {
            const auto& listener = ListenerFor(info.format);
            if (listener.onLoaded) listener.onLoaded(info);
        });
        return;
    }
    StartLoad(unit);
}

bool Mediation::IsReady(AdFormat format, std::string_view adUnitId) const {
    auto it = units_.find({format, std::string(adUnitId)});
    return initialised_ && it != units_.end() && it->second.state == UnitState::Ready;
}

void Mediation::CompleteLoads(int64_t now) {
    std::vector<std::pair<UnitKey, bool>> done;
    for (auto& [key, unit] : units_) {
        if (unit.state != UnitState::Loading || unit.dueMillis > now) continue;
        // States change before any listener runs: onLoaded may show the ad straight away, and
        // onLoadFailed may start a new load, which waits for a later Update even with zero
        // latency.
        unit.state = unit.willFill ? UnitState::Ready : UnitState::Idle;
        done.emplace_back(key, unit.willFill);
    }
    for (const auto& [key, filled] : done) {
        const auto& listener = ListenerFor(key.first);
        if (filled) {
            if (listener.onLoaded) listener.onLoaded(Info(key.first, key.second, {}));
        } else if (listener.onLoadFailed) {
            listener.onLoadFailed(key.second, AdError{ErrorCode::NoFill, "no fill"});
        }
    }
}

void Mediation::Show(AdFormat format, std::string_view adUnitId, std::string_view placement) {
    AdInfo info = Info(format, adUnitId, placement);
    if (!initialised_) return QueueDisplayFailed(info, ErrorCode::NotInitialised, false);
    // Checked before the unit is touched, so a loaded ad stays Ready for a later try.
    if (showing_) return QueueDisplayFailed(info, ErrorCode::AlreadyShowing, false);
    auto it = units_.find({format, std::string(adUnitId)});
    if (it == units_.end() || it->second.state != UnitState::Ready)
        return QueueDisplayFailed(info, ErrorCode::NotReady, false);
    it->second.state = UnitState::Idle;  // a loaded ad is shown once
    // A forced failure breaks off after the ad took the screen, so the
    // screen is given back too.
    if (config_.forceShowFailure) return QueueDisplayFailed(info, ErrorCode::ShowFailed, true);

    const int serial = ++showSerial_;
    // Occupies the screen at once, before the displayed event, so a second Show in the same frame
    // is refused. Serials start at 1, which leaves 0 free to mean no show in Update.
    showing_ = Showing{info, 0, false, false, serial};
    Queue([this, serial] {
        if (!showing_ || showing_->serial != serial) return;
        showing_->displayed = true;
        // A copy, because onDisplayed may call Skip and clear showing_ while the revenue event
        // still needs the data.
        const AdInfo shown = showing_->info;
        const auto& listener = ListenerFor(shown.format);
        if (listener.onDisplayed) listener.onDisplayed(shown);
        if (listener.onRevenuePaid) listener.onRevenuePaid(shown);
    });
}

void Mediation::QueueDisplayFailed(const AdInfo& info, ErrorCode code, bool thenHidden) {
    const char* message = code == ErrorCode::ShowFailed       ? "the ad broke off while shown"
                          : code == ErrorCode::AlreadyShowing ? "another ad is on screen"
                          : code == ErrorCode::NotInitialised ? "the SDK is not initialised"
                                                              : "no ad loaded";
    const AdError error{code, message};
    // Both events travel in one queue entry, so no other queued event comes between failure and
    // hidden.
    Queue([this, info, error, thenHidden] {
        const auto& listener = ListenerFor(info.format);
        if (listener.onDisplayFailed) listener.onDisplayFailed(info, error);
        if (thenHidden && listener.onHidden) listener.onHidden(info);
    });
}

std::optional<Mediation::ShowState> Mediation::CurrentShow() const {
    // An ad still waiting for its displayed event is not reported, so the overlay does not draw it
    // early.
    if (!showing_ || !showing_->displayed) return std::nullopt;
    const Showing& show = *showing_;
    // The last frame usually overshoots: 5.2 seconds elapsed of 5 gives 0 remaining, not -0.2.
    return ShowState{show.info.format, show.info.adUnitId, show.info.placement,
                     std::max(0.0, config_.lengthSeconds - show.elapsedSeconds), show.finished};
}

void Mediation::EndShow() {
    // Needs a current show. The info is copied before the reset, and since hidden is queued first,
    // a show started right afterwards reports displayed after it.
    Queue([this, info = showing_->info] {
        const auto& listener = ListenerFor(info.format);
        if (listener.onHidden) listener.onHidden(info);
    });
    showing_.reset();
}

bool Mediation::Close() {
    if (!showing_ || !showing_->displayed || !showing_->finished) return false;
    EndShow();
    return true;
}

bool Mediation::Skip() {
    if (!showing_ || !showing_->displayed) return false;
    // Clearing the show stops its countdown, so a reward not yet given is lost.
    EndShow();
    return true;
}

bool Mediation::Click() {
    if (!showing_ || !showing_->displayed) return false;
    // A tap leaves the countdown running and may be repeated.
    Queue([this, info = showing_->info] {
        const auto& listener = ListenerFor(info.format);
        if (listener.onClicked) listener.onClicked(info);
    });
    return true;
}

}  // namespace platform::ads
