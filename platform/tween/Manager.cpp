#include "platform/tween/Manager.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/tween/TweenCore.h"

namespace platform::tween {
namespace {

std::unique_ptr<Manager>& Standalone() {
    static std::unique_ptr<Manager> instance;
    return instance;
}

struct Installed {
    const Engine* engine;
    std::unique_ptr<Manager> manager;
    int hookId;
};

// One entry per engine given a manager; an engine or two at a time.
std::vector<Installed>& Registry() {
    static std::vector<Installed> registry;
    return registry;
}

Installed* Find(const Engine* engine) {
    for (Installed& entry : Registry())
        if (entry.engine == engine) return &entry;
    return nullptr;
}

// Held by the frame hook: when the engine drops its hooks (it is destroyed,
// or the hook is removed) the engine's manager goes with them.
struct Registration {
    const Engine* engine = nullptr;
    Registration() = default;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration() {
        auto& registry = Registry();
        auto it = std::find_if(registry.begin(), registry.end(),
                               [&](const Installed& entry) { return entry.engine == engine; });
        if (it == registry.end()) return;
        // Out of the registry before the tweens are released, in case what
        // their callbacks captured reaches for a manager while it is freed.
        std::unique_ptr<Manager> manager = std::move(it->manager);
        registry.erase(it);
    }
};

}  // namespace

Manager& Manager::Instance() {
    if (const Engine* engine = Engine::CurrentOrNull())
        if (Installed* entry = Find(engine)) return *entry->manager;
    auto& instance = Standalone();
    if (!instance) instance = std::make_unique<Manager>();
    return *instance;
}

void Manager::ResetInstance() {
    auto& instance = Standalone();
    if (instance && instance->updating_) {
        LUMO_LOG_ERROR("tween: ResetInstance ignored inside a tween update");
        return;
    }
    instance.reset();
}

int Install(Engine& engine) {
    if (Installed* entry = Find(&engine)) return entry->hookId;
    Manager* manager = Registry().emplace_back(Installed{&engine, std::make_unique<Manager>(), 0}).manager.get();
    auto registration = std::make_shared<Registration>();
    registration->engine = &engine;
    Engine* target = &engine;
    const int id = engine.AddFrameHook(FrameStage::Tweens, [manager, registration, target] {
        const bool wasMoving = manager->AnyMoving();
        manager->Update(Time::deltaTime(), Time::unscaledDeltaTime());
        // A window at rest sleeps; a moving tween keeps the frames coming,
        // and the last one to end asks for one more: its callbacks ran after
        // the tasks stage, whose conditions have yet to see them.
        if (wasMoving || manager->AnyMoving()) target->RequestFrame();
    });
    Find(&engine)->hookId = id;
    return id;
}

Manager::~Manager() { Clear(); }

void Manager::Clear() {
    for (auto& core : tweens_) {
        core->killed = true;
        core->Release();
    }
    tweens_.clear();
}

void Manager::Add(std::shared_ptr<detail::TweenCore> core) {
    core->bornFrame = Time::frameCount();
    if (Engine* engine = Engine::CurrentOrNull()) engine->RequestFrame();
    tweens_.push_back(std::move(core));
}

void Manager::Update(float deltaTime, float unscaledDeltaTime) {
    const int frame = Time::frameCount();
    bool ended = false;
    updating_ = true;
    // Tweens added by callbacks land at the end of the list; they were born
    // this frame and are skipped, so the fixed count only saves the look-ups.
    for (std::size_t i = 0, n = tweens_.size(); i < n; ++i) {
        detail::TweenCore* core = tweens_[i].get();
        if (core->killed || core->parent) {
            ended = true;
            continue;
        }
        if (!core->Alive()) {
            core->EndQuietly();
            ended = true;
            continue;
        }
        if (core->paused || core->bornFrame == frame) continue;
        core->Advance(core->independentOfTimeScale ? unscaledDeltaTime : deltaTime);
        if (!core->killed) {
            if (core->completeRequested) {
                core->completeRequested = false;
                core->Kill(true);
            } else if (core->completed) {
                core->Kill(false);
            }
        }
        ended = ended || core->killed;
    }
    updating_ = false;
    // A tween killed by a later one's callback is seen (and swept) next frame.
    if (ended) Sweep();
}

void Manager::Sweep() {
    // Callbacks are released here, outside any callback, so no function is
    // destroyed while it runs.
    for (std::size_t i = 0; i < tweens_.size(); ++i)
        if (tweens_[i]->killed) tweens_[i]->Release();
    std::erase_if(tweens_, [](const auto& core) { return core->killed || core->parent; });
}

int Manager::KillAll(bool complete) {
    int count = 0;
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        std::shared_ptr<detail::TweenCore> core = tweens_[i];
        if (core->killed || core->parent) continue;
        core->Kill(complete);
        ++count;
    }
    return count;
}

int Manager::KillAll(const void* target, bool complete) {
    int count = 0;
    for (std::size_t i = 0; i < tweens_.size(); ++i) {
        std::shared_ptr<detail::TweenCore> core = tweens_[i];
        if (core->killed || core->parent || core->target != target) continue;
        core->Kill(complete);
        ++count;
    }
    return count;
}

bool Manager::AnyMoving() const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [](const auto& core) { return !core->killed && !core->parent && !core->paused; });
}

int Manager::ActiveCount() const {
    return static_cast<int>(std::count_if(tweens_.begin(), tweens_.end(), [](const auto& core) {
        return !core->killed && !core->parent;
    }));
}

int KillAll(const void* target, bool complete) { return Manager::Instance().KillAll(target, complete); }

}  // namespace platform::tween
