#include "platform/tween/SequenceCore.h"

#include <algorithm>
#include <string>

#include "platform/core/Log.h"

namespace platform::tween::detail {

bool SequenceCore::CanEdit(std::string_view operation) const {
    if (killed || parent || Locked()) {
        LUMO_LOG_ERROR(std::string("tween: ") + std::string(operation) +
                       " ignored: the sequence has already started, ended or been nested");
        return false;
    }
    return true;
}

bool SequenceCore::AddTween(double at, const std::shared_ptr<TweenCore>& tween, std::string_view operation) {
    if (!CanEdit(operation)) return false;
    if (!tween || tween.get() == this || tween->killed || tween->Locked()) {
        LUMO_LOG_ERROR(std::string("tween: ") + std::string(operation) +
                       " ignored: only a fresh tween that has not started can join a sequence");
        return false;
    }
    if (tween->loops < 0) LUMO_LOG_WARNING("tween: an endless tween inside a sequence plays once");
    if (tween->speedBased) LUMO_LOG_WARNING("tween: speed-based timing is ignored inside a sequence");
    tween->parent = this;   // the manager drops it from its own list at the next sweep
    at = std::max(0.0, at);
    Item item;
    item.at = at;
    item.span = tween->Span();
    item.tween = tween;
    items_.push_back(std::move(item));
    linksKept_ = false;
    lastInsert_ = at;
    duration = static_cast<float>(std::max<double>(duration, at + items_.back().span));
    return true;
}

bool SequenceCore::AddCallback(double at, std::function<void()> callback, std::string_view operation) {
    if (!CanEdit(operation)) return false;
    Item item;
    item.at = std::max(0.0, at);
    item.callback = std::move(callback);
    duration = static_cast<float>(std::max<double>(duration, item.at));
    items_.push_back(std::move(item));
    return true;
}

bool SequenceCore::AddInterval(double seconds, bool prepend) {
    if (!CanEdit(prepend ? "PrependInterval" : "AppendInterval")) return false;
    seconds = std::max(0.0, seconds);
    if (prepend) {
        for (Item& item : items_) item.at += seconds;
        lastInsert_ += seconds;
    }
    duration = static_cast<float>(duration + seconds);
    return true;
}

void SequenceCore::Startup() {
    // Play in time order; items placed at the same time keep the order they
    // were added in, so a later tween of the same value wins.
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return a.at < b.at; });
}

void SequenceCore::Render(std::int64_t loopIndex, double position) {
    const double t = LoopProgress(loopIndex, position);
    // A linear timeline stays in double precision, so items and callbacks
    // land on the exact frame their time is reached.
    const bool linear = !ease.curve && ease.ease == Ease::Linear;
    Step((linear ? t : static_cast<double>(ease.Apply(static_cast<float>(t)))) * duration);
}

void SequenceCore::BeginLoop(std::int64_t) {
    for (Item& item : items_) item.fired = false;
    // A yoyo turns round and plays the timeline back; the other loop types
    // start the timeline over from its first values.
    if (loopType != LoopType::Yoyo) RewindChildren();
}

void SequenceCore::Step(double to) {
    const bool forward = to >= timeline_;
    timeline_ = to;
    if (forward) {
        for (Item& item : items_)
            if (!Visit(item, to, true)) return;
    } else {
        for (auto it = items_.rbegin(); it != items_.rend(); ++it)
            if (!Visit(*it, to, false)) return;
    }
}

bool SequenceCore::Visit(Item& item, double to, bool forward) {
    TweenCore* root = Root();
    if (!item.tween) {
        if (item.fired || (forward ? to < item.at : to > item.at)) return true;
        item.fired = true;
        return Fire(item.callback);
    }
    if (to < item.at) {
        if (item.local >= 0) {
            item.tween->Rewind();
            item.local = -1;
        }
        return !root->killed;
    }
    const double local = std::min(to - item.at, item.span);
    // A finished (or not yet moved) tween is left alone, so it does not keep
    // overwriting a later tween of the same value.
    if (local == item.local) return true;
    item.local = local;
    item.tween->GotoTime(local);
    return !root->killed;
}

void SequenceCore::RewindChildren() {
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        if (it->tween && it->local >= 0) it->tween->Rewind();
        it->local = -1;
        it->fired = false;
    }
    timeline_ = 0;
}

void SequenceCore::Rewind() {
    if (!startedUp) return;
    loop = 0;
    completed = false;
    RewindChildren();
}

bool SequenceCore::ChildrenAlive() const {
    if (!linksKept_) {
        links_.clear();
        AddNestedLinks(links_);
        linksKept_ = true;
    }
    for (const std::weak_ptr<const bool>& link : links_)
        if (link.expired()) return false;
    return true;
}

void SequenceCore::AddNestedLinks(std::vector<std::weak_ptr<const bool>>& into) const {
    const auto sameObject = [](const std::weak_ptr<const bool>& a, const std::weak_ptr<const bool>& b) {
        return !a.owner_before(b) && !b.owner_before(a);
    };
    for (const Item& item : items_) {
        if (!item.tween) continue;
        const TweenCore& tween = *item.tween;
        if (tween.linked && std::none_of(into.begin(), into.end(), [&](const auto& l) { return sameObject(l, tween.link); }))
            into.push_back(tween.link);
        if (tween.IsSequence()) static_cast<const SequenceCore&>(tween).AddNestedLinks(into);
    }
}

void SequenceCore::Release() {
    TweenCore::Release();
    // Handles to nested tweens may outlive this sequence: they are cut loose
    // as ended tweens of their own, never left pointing at a freed parent.
    for (Item& item : items_) {
        if (!item.tween) continue;
        item.tween->Release();
        item.tween->parent = nullptr;
        item.tween->killed = true;
    }
    items_.clear();
    links_.clear();
    linksKept_ = false;
}

SequenceCore::~SequenceCore() {
    for (Item& item : items_)
        if (item.tween && item.tween->parent == this) {
            item.tween->parent = nullptr;
            item.tween->killed = true;
        }
}

}  // namespace platform::tween::detail
