#pragma once
// Waiting for a tween inside a task:
//     auto move = tween::LocalMoveY(transform(), 0.6f, 0.5f).SetEase(Ease::OutQuad);
//     co_await tween::Completion(move);
// The task goes on once the tween has completed or ended any other way
// (killed, or its object destroyed), so it never waits on a dead tween. A
// tween that loops forever is waited on until it is killed.

#include "platform/scene/Task.h"
#include "platform/tween/Tween.h"

namespace platform::tween {

struct TweenEnded {
    Tween tween;
    bool operator()() const { return !tween.IsActive() || tween.IsComplete(); }
};

inline ConditionAwaiter<TweenEnded> Completion(const Tween& tween) { return WaitUntil(TweenEnded{tween}); }

}  // namespace platform::tween
