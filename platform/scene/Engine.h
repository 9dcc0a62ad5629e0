#pragma once
// The frame loop. One frame (Step) runs, in this order:
//   Time::BeginFrame -> dispatch queue -> input -> Update of every active,
//   enabled component (creation order; pending Starts first) -> tasks ->
//   named timers -> tweens -> LateUpdate -> render -> end of frame (objects
//   destroyed during the frame go, then a requested scene load happens).
// Input, tweens and render are hooks the higher layers register; a hook may be
// added to any stage and runs after that stage's own work, in the order added.
//
// Tests make their own Engine; it becomes Engine::Current() while it exists
// (and while it steps, when several exist). A new engine, when it is the only
// one, also resets Time so every test starts at frame 0.

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/SceneManager.h"
#include "platform/scene/Task.h"

namespace platform {

class Component;
class GameObject;
class ObjectMap;
class Transform;

enum class FrameStage { Dispatch, Input, Update, Tasks, Timers, Tweens, LateUpdate, Render };

class Engine {
public:
    static constexpr float kDefaultDelta = 1.0f / 60.0f;

    Engine();
    // Destroys every object (OnDisable, OnDestroy) before anything else goes.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine being stepped, else the most recently made one still alive.
    static Engine& Current();
    static Engine* CurrentOrNull();
    void MakeCurrent();

    SceneManager& scenes() { return scenes_; }
    const SceneManager& scenes() const { return scenes_; }

    // One frame of unscaledDelta seconds.
    void Step(float unscaledDelta);
    void RunFrames(int frames, float delta = kDefaultDelta);
    // Steps until pred holds (checked before each frame); false if it still
    // does not after maxFrames frames.
    bool RunUntil(const std::function<bool()>& pred, int maxFrames, float delta = kDefaultDelta);
    // Frames stepped by this engine; the number of the frame being stepped.
    long long frame() const { return frame_; }
    bool inFrame() const { return inFrame_; }

    // Asks for the next frame to run even when nothing else needs it: a
    // layer with motion of its own (tweens, a scrolling list, a caret) asks
    // every frame while it moves. Cleared when a frame begins.
    void RequestFrame() { frameRequested_ = true; }
    // Seconds of real time until the game can change without input, after
    // the frame just stepped: 0 when the next frame must run (a frame was
    // asked for, a task waits a frame, starts, destroys, a scene load or
    // dispatched calls are pending), else the time to the nearest timed task
    // wait or timer; infinity when nothing is due.
    //
    // A task testing a condition needs the next frame only when something
    // changed after the conditions were last tested: since the start of the
    // last frame's tasks stage a task was started, resumed or stopped, a
    // timer fired, a component was made or destroyed, an object shown or
    // hidden, or a scene loaded (changes before the tasks stage, such as
    // dispatched calls, input and updates, are seen by that stage itself).
    // Otherwise the condition waits for what wakes the loop: input, a call
    // dispatched from another thread, or a deadline. State a condition reads
    // must therefore change in a frame or through Dispatch; whatever else
    // changes it (a LateUpdate or a draw) is seen at the window's rest cap.
    double SecondsUntilNextChange() const;

    int AddFrameHook(FrameStage stage, std::function<void()> hook);
    void RemoveFrameHook(int id);

    // Sent to every component whose Awake has run, in creation order.
    void SendApplicationPause(bool paused);
    void SendApplicationFocus(bool focused);
    void SendApplicationQuit();
    bool isQuitting() const { return quitting_; }

    // Marks the object (and its children) for destruction at the end of the frame.
    void Destroy(GameObject& object);
    // Destroys at once, with the callbacks. For tests and tools; not from
    // inside the object's own callbacks.
    void DestroyImmediate(GameObject& object);

    // A deep copy of an object tree; see platform::Instantiate in Object.h.
    GameObject& Instantiate(const GameObject& original, Transform* parent = nullptr,
                            ObjectMap* map = nullptr);

    // Every component alive, in creation order (null slots are dead ones).
    const std::vector<Component*>& components() const { return components_; }

private:
    friend class Component;
    friend class GameObject;
    friend class Scene;
    friend class SceneManager;

    struct Timer {
        Component* owner;
        std::string name;
        std::function<void()> fn;
        double target;         // seconds of scaled time to the next call
        double elapsed;        // scaled time added up since it was set
        double rate;           // repeat interval; 0 for a single call
        long long setFrame;    // counting starts with the frame after this
        bool cancelled;
    };
    struct Hook {
        int id;
        std::function<void()> fn;
        bool removed;
    };
    static constexpr int kStageCount = 8;

    // Components.
    void Register(Component& component);
    void Forget(Component& component);
    void QueueStart(Component& component);
    // The component was enabled or started: the frame loops read it again.
    void Wake(const Component& component);
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void CompactComponents();

    // Tasks.
    TaskHandle StartTask(Task task, Component& owner);
    void StopTask(detail::TaskRun& run);
    void StopTasksOf(Component& owner);
    void Resume(detail::TaskRun& run, bool first);
    void RunTasks();

    // Timers.
    void AddTimer(Component& owner, std::string name, std::function<void()> fn, float delay,
                  float rate);
    void CancelTimers(const Component& owner, const std::string_view* name);
    bool HasTimer(const Component& owner, const std::string_view* name) const;
    void RunTimers();

    // Something changed that a condition may read (see SecondsUntilNextChange).
    void NoteChange() { changed_ = true; }

    // Hooks and the end of the frame.
    void RunHooks(FrameStage stage);
    void RunDestroys();
    // OnDisable and OnDestroy for the subtree, then frees it.
    void DestroyNow(GameObject& object);
    void CallOnDestroy(GameObject& object);
    void ForgetPendingDestroy(GameObject& object);
    template <class Send>
    void SendToAwoken(Send send);
    std::unique_ptr<GameObject> CopyTree(const GameObject& original, ObjectMap& map,
                                         std::vector<Component*>& copies);

    SceneManager scenes_;
    Engine* previous_ = nullptr;  // the current engine when this one was made
    long long frame_ = 0;
    bool inFrame_ = false;
    bool quitting_ = false;
    bool frameRequested_ = false;
    bool changed_ = false;  // since the tasks stage last tested the conditions

    std::vector<Component*> components_;
    // Per slot of components_: the stages found to do nothing there, and
    // whether the component was found disabled or not yet started (until
    // `Wake`), so the frame loops skip them without touching the component.
    static constexpr unsigned char kSkipUpdate = 1, kSkipLateUpdate = 2, kAsleep = 4;
    std::vector<unsigned char> skipStages_;
    std::size_t deadComponents_ = 0;
    std::vector<Component*> pendingStarts_;
    std::vector<std::shared_ptr<detail::TaskRun>> tasks_;
    bool tasksDirty_ = false;
    std::deque<Timer> timers_;
    bool timersDirty_ = false;
    std::deque<Hook> hooks_[kStageCount];
    bool hooksDirty_[kStageCount] = {};
    int lastHookId_ = 0;
    std::vector<GameObject*> pendingDestroys_;
};

}  // namespace platform
