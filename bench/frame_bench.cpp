// One frame of a busy scene: 1,000 active components with an Update, 1,000
// running tweens and 100 tasks that wait a frame at a time.

#include <benchmark/benchmark.h>

#include "platform/scene/Component.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/Task.h"
#include "platform/tween/Manager.h"
#include "platform/tween/Shortcuts.h"

namespace {

class Spinner : public platform::Component {
public:
    void Update() override { angle += 1.0f; }
    float angle = 0;
};

class Waiter : public platform::Component {
public:
    void Start() override { StartTask(Loop()); }
    platform::Task Loop() {
        for (;;) {
            ++ticks;
            co_await platform::NextFrame();
        }
    }
    int ticks = 0;
};

void BM_Frame(benchmark::State& state) {
    platform::Engine engine;
    platform::tween::Install(engine);
    for (int i = 0; i < 1000; ++i) {
        auto& object = platform::CreateGameObject("spinner");
        object.AddComponent<Spinner>();
        platform::tween::LocalMoveX(object.transform(), 5.0f, 1.0f)
            .SetLoops(-1, platform::tween::LoopType::Yoyo);
    }
    for (int i = 0; i < 100; ++i) platform::CreateGameObject("waiter").AddComponent<Waiter>();
    engine.RunFrames(2);  // Starts and the first tween frame are not the steady state
    for (auto _ : state) engine.Step(platform::Engine::kDefaultDelta);
}
BENCHMARK(BM_Frame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
