/*
 * Drives the frame loop and keeps the lists it walks: components, queued starts, hooks and queued
 * destroys. Step makes the engine current, advances time, runs the stages in a fixed order, then
 * frees objects, performs a requested scene load and compacts the component list. Callbacks can
 * change these lists in mid-walk, so removal nulls or marks an entry, and the erasing waits until
 * the walk is over. components_ and skipStages_ run in parallel: a component's slot_ indexes both,
 * so they must grow and shrink together.
 */
#include "platform/scene/Engine.h"

#include <algorithm>

#include "platform/core/Dispatch.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"

namespace platform {

namespace {

// Engines alive, oldest first, and the one stepping a frame. A process
// normally has one; tests of several game instances step them in turn.
std::vector<Engine*>& LiveEngines() {
    static std::vector<Engine*> engines;
    return engines;
}
Engine* g_stepping = nullptr;

// Makes an engine the current one for a scope (a frame, a teardown).
class CurrentScope {
public:
    explicit CurrentScope(Engine* engine) : previous_(g_stepping) { g_stepping = engine; }
    // Restoring the previous engine lets scopes nest: if a frame of A steps B, the current engine
    // goes A, B, A.
    ~CurrentScope() { g_stepping = previous_; }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;

private:
    Engine* previous_;
};

}  // namespace

Engine::Engine() : scenes_(*this) {
    // Time is shared by all engines, so it is reset only when no other engine lives that may be
    // using it.
    if (LiveEngines().empty()) Time::Reset();
    LiveEngines().push_back(this);
}

Engine::~Engine() {
    {
        CurrentScope scope(this);
        // Objects go while the component, task and timer lists still exist, because destroying a
        // component calls Forget, which edits them.
        scenes_.DestroyAll();
        tasks_.clear();
        timers_.clear();
        for (auto& list : hooks_) list.clear();
    }
    auto& engines = LiveEngines();
    engines.erase(std::remove(engines.begin(), engines.end(), this), engines.end());
}

Engine* Engine::CurrentOrNull() {
    if (g_stepping != nullptr) return g_stepping;
    auto& engines = LiveEngines();
    return engines.empty() ? nullptr : engines.back();
}

// Needs a live engine; code that may run without one uses CurrentOrNull.
Engine& Engine::Current() { return *CurrentOrNull(); }

// Moves this engine to the back of the list, where CurrentOrNull looks when no scope is open; a
// stepping engine still takes precedence.
void Engine::MakeCurrent() {
    auto& engines = LiveEngines();
    engines.erase(std::remove(engines.begin(), engines.end(), this), engines.end());
    engines.push_back(this);
}

void Engine::Step(float unscaledDelta) {
    CurrentScope scope(this);
    inFrame_ = true;
    // Cleared before any stage runs, so a request made during this frame counts for the next one.
    frameRequested_ = false;
    ++frame_;
    Time::BeginFrame(unscaledDelta);
    if (Dispatch::Pending() > 0) Dispatch::Drain();  // an empty drain still allocates its batch
    RunHooks(FrameStage::Dispatch);
    RunHooks(FrameStage::Input);
    RunUpdates();
    RunHooks(FrameStage::Update);
    changed_ = false;  // the conditions tested below see everything so far
    RunTasks();
    RunHooks(FrameStage::Tasks);
    RunTimers();
    RunHooks(FrameStage::Timers);
    RunHooks(FrameStage::Tweens);
    RunLateUpdates();
    RunHooks(FrameStage::LateUpdate);
    RunHooks(FrameStage::Render);
    RunDestroys();
    if (scenes_.IsLoadPending()) NoteChange();
    scenes_.RunPendingLoad();
    // Comes after the destroys, which leave null slots, and outside the component loops, whose
    // indexes it would shift.
    CompactComponents();
    inFrame_ = false;
}

void Engine::RunFrames(int frames, float delta) {
    for (int i = 0; i < frames; ++i) Step(delta);
}

// With maxFrames 3, pred is tested before each of the three frames and once after the last; with 0
// it is tested once and nothing is stepped.
bool Engine::RunUntil(const std::function<bool()>& pred, int maxFrames, float delta) {
    for (int i = 0; i < maxFrames; ++i) {
        if (pred()) return true;
        Step(delta);
    }
    return pred();
}

// ---- components ----

void Engine::Register(Component& component) {
    NoteChange();
    component.slot_ = components_.size();
    components_.push_back(&component);
    skipStages_.push_back(0);
}

void Engine::Forget(Component& component) {
    NoteChange();
    if (component.slot_ < components_.size() && components_[component.slot_] == &component) {
        // The slot is nulled, not erased, so the indexes of running loops and the slot_ of other
        // components stay valid.
        components_[component.slot_] = nullptr;
        // The update loops use the pointer without a null check, so both skip bits must be set
        // here. Wake clears only kAsleep and cannot undo them.
        skipStages_[component.slot_] = kSkipUpdate | kSkipLateUpdate;
        ++deadComponents_;
    }
    if (component.startQueued_) {
        std::replace(pendingStarts_.begin(), pendingStarts_.end(), &component,
                     static_cast<Component*>(nullptr));
        component.startQueued_ = false;
    }
    if (component.runningTasks_ > 0) StopTasksOf(component);
    if (component.timers_ > 0) CancelTimers(component, nullptr);
}

void Engine::QueueStart(Component& component) {
    if (component.startQueued_) return;
    component.startQueued_ = true;
    pendingStarts_.push_back(&component);
}

void Engine::Wake(const Component& component) {
    // Only the sleep bit goes: flags 5 (kSkipUpdate and kAsleep) become 1, so an Update found to
    // do nothing stays skipped.
    if (component.slot_ < components_.size() && components_[component.slot_] == &component)
        skipStages_[component.slot_] &= static_cast<unsigned char>(~kAsleep);
}

void Engine::RunStarts() {
    // Index loop: a Start may enable further components, which start in this pass.
    for (std::size_t i = 0; i < pendingStarts_.size(); ++i) {
        Component* c = pendingStarts_[i];
        if (c == nullptr) continue;
        pendingStarts_[i] = nullptr;
        c->startQueued_ = false;
        if (c->started_ || !c->enableNotified_) continue;  // re-queued by its next OnEnable
        // Set before the call, so a component queued again from within its own Start is dropped by
        // the check above.
        c->started_ = true;
        Wake(*c);
        c->Start();
    }
    pendingStarts_.clear();
}

void Engine::RunUpdates() {
    RunStarts();
    // Components added during the loop wait for the next frame (and their Start).
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (skipStages_[i] & (kSkipUpdate | kAsleep)) continue;
        Component* c = components_[i];
        if (!c->started_ || !c->enableNotified_) {
            // Sleeps until Wake, so later frames skip it by its flag alone.
            skipStages_[i] |= kAsleep;
            continue;
        }
        // Its Update did nothing: from now on the list alone is read, not the component.
        if (c->defaultUpdate_) skipStages_[i] |= kSkipUpdate;
        else c->Update();
    }
}

// A component added during this frame's Update stage has not started, so it is put to sleep here;
// RunStarts wakes it next frame.
void Engine::RunLateUpdates() {
    const std::size_t count = components_.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (skipStages_[i] & (kSkipLateUpdate | kAsleep)) continue;
        Component* c = components_[i];
        if (!c->started_ || !c->enableNotified_) {
            skipStages_[i] |= kAsleep;
            continue;
        }
        if (c->defaultLateUpdate_) skipStages_[i] |= kSkipLateUpdate;
        else c->LateUpdate();
    }
}

// Closes the gaps in place, keeping creation order: A, null, C becomes A, C, and C's slot_ drops
// from 2 to 1 with its flags moved along. kept never passes i, so no unread entry is overwritten.
void Engine::CompactComponents() {
    if (deadComponents_ == 0) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c == nullptr) continue;
        c->slot_ = kept;
        skipStages_[kept] = skipStages_[i];
        components_[kept++] = c;
    }
    components_.resize(kept);
    skipStages_.resize(kept);
    deadComponents_ = 0;
}

// ---- application messages ----

template <class Send>
void Engine::SendToAwoken(Send send) {
    CurrentScope scope(this);
    // The size is read again on each pass, so a component added and awoken by a callback gets the
    // message too.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i];
        if (c != nullptr && c->awoken_ && !c->destroyed_) send(*c);
    }
}

void Engine::SendApplicationPause(bool paused) {
    SendToAwoken([paused](Component& c) { c.OnApplicationPause(paused); });
}

void Engine::SendApplicationFocus(bool focused) {
    SendToAwoken([focused](Component& c) { c.OnApplicationFocus(focused); });
}

void Engine::SendApplicationQuit() {
    // Set first, so the quit callbacks already see isQuitting return true.
    quitting_ = true;
    SendToAwoken([](Component& c) { c.OnApplicationQuit(); });
}

// ---- hooks ----

int Engine::AddFrameHook(FrameStage stage, std::function<void()> hook) {
    int id = ++lastHookId_;
    hooks_[static_cast<int>(stage)].push_back(Hook{id, std::move(hook), false});
    return id;
}

// Ids are unique across stages, so every list is searched. The hook is only marked, since it may
// be the one running and erasing it would destroy its function in mid-call.
void Engine::RemoveFrameHook(int id) {
    for (int s = 0; s < kStageCount; ++s) {
        for (Hook& h : hooks_[s]) {
            if (h.id != id || h.removed) continue;
            h.removed = true;
            hooksDirty_[s] = true;
        }
    }
}

void Engine::RunHooks(FrameStage stage) {
    // The stage's value is the index, Dispatch 0 to Render 7, so kStageCount must grow with the
    // enum.
    const int s = static_cast<int>(stage);
    std::deque<Hook>& list = hooks_[s];
    // A deque keeps the running hook in place when another hook is added.
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i)
        if (!list[i].removed && list[i].fn) list[i].fn();
    if (!hooksDirty_[s]) return;
    list.erase(std::remove_if(list.begin(), list.end(), [](const Hook& h) { return h.removed; }),
               list.end());
    hooksDirty_[s] = false;
}

// ---- destruction ----

void Engine::Destroy(GameObject& object) {
    if (object.destroyPending_ || object.destroying_) return;
    object.destroyPending_ = true;
    pendingDestroys_.push_back(&object);
}

void Engine::DestroyImmediate(GameObject& object) {
    if (object.destroying_) return;
    // Takes the object off the end-of-frame list first, or RunDestroys would later reach a freed
    // object.
    ForgetPendingDestroy(object);
    DestroyNow(object);
}

void Engine::ForgetPendingDestroy(GameObject& object) {
    if (!object.destroyPending_) return;
    object.destroyPending_ = false;
    std::replace(pendingDestroys_.begin(), pendingDestroys_.end(), &object,
                 static_cast<GameObject*>(nullptr));
}

void Engine::RunDestroys() {
    // Index loop: OnDestroy may destroy further objects, which go in this pass.
    for (std::size_t i = 0; i < pendingDestroys_.size(); ++i) {
        GameObject* o = pendingDestroys_[i];
        if (o == nullptr) continue;
        // Entries can also be nulled from outside this loop: with a parent and its child both
        // queued, freeing the parent frees the child, whose destructor nulls its own entry.
        pendingDestroys_[i] = nullptr;
        o->destroyPending_ = false;
        DestroyNow(*o);
    }
    pendingDestroys_.clear();
}

void Engine::CallOnDestroy(GameObject& object) {
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (!c.awoken_ || c.destroyed_) continue;  // never woken: nothing to undo
        // Set before the call, so OnDestroy runs once and SendToAwoken passes the component over
        // from here on.
        c.destroyed_ = true;
        c.OnDestroy();
    }
    for (std::size_t i = 0; i < object.transform_->children_.size(); ++i)
        CallOnDestroy(*object.transform_->children_[i]);
}

void Engine::DestroyNow(GameObject& object) {
    if (object.destroying_) return;
    NoteChange();
    // Must precede RefreshActive, which finds the object inactive because of this flag and so
    // deactivates the subtree. It also turns nested destroy calls on this object into no-ops.
    object.destroying_ = true;
    object.RefreshActive();  // OnDisable for the subtree, tasks stopped
    CallOnDestroy(object);
    if (object.transform_->parent_ == nullptr && object.scene_ == nullptr) return;  // a copy being built
    // Ownership moves from the parent or scene to this pointer, and the reset frees the subtree,
    // so object must not be used afterwards.
    std::unique_ptr<GameObject> owned = object.transform_->DetachFromOwner();
    owned.reset();
}

}  // namespace platform
