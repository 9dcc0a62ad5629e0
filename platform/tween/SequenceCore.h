#pragma once
// A timeline of nested tweens and callbacks played as one tween: it has its
// own delay, loops and ease (over the whole timeline), and it owns what was
// placed in it.

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/tween/TweenCore.h"

namespace platform::tween::detail {

class SequenceCore final : public TweenCore {
public:
    SequenceCore() = default;
    ~SequenceCore() override;

    // Places a fresh tween at `at` seconds; false (and logged) when either
    // side can no longer be changed.
    bool AddTween(double at, const std::shared_ptr<TweenCore>& tween, std::string_view operation);
    bool AddCallback(double at, std::function<void()> callback, std::string_view operation);
    bool AddInterval(double seconds, bool prepend);
    double JoinTime() const { return lastInsert_; }

    bool IsSequence() const override { return true; }
    void Rewind() override;
    void Release() override;

protected:
    void Startup() override;
    void Render(std::int64_t loopIndex, double position) override;
    void BeginLoop(std::int64_t loopIndex) override;
    bool ChildrenAlive() const override;
    void ForgetNestedLinks() override { linksKept_ = false; }

private:
    struct Item {
        double at = 0;
        double span = 0;
        std::shared_ptr<TweenCore> tween;    // or else a callback
        std::function<void()> callback;
        double local = -1;                   // last time given to the tween; -1 before it began
        bool fired = false;                  // callback ran in this pass
    };

    bool CanEdit(std::string_view operation) const;
    void Step(double to);
    bool Visit(Item& item, double to, bool forward);
    void RewindChildren();
    void AddNestedLinks(std::vector<std::weak_ptr<const bool>>& into) const;

    std::vector<Item> items_;
    double lastInsert_ = 0;   // where Join places its tween: the last Append, Join or Insert
    double timeline_ = 0;     // timeline position last stepped to
    // The distinct links of every tween nested below, gathered on the first
    // liveness check after one was placed or relinked, so the check each
    // frame reads them here instead of every nested tween.
    mutable std::vector<std::weak_ptr<const bool>> links_;
    mutable bool linksKept_ = false;
};

}  // namespace platform::tween::detail
