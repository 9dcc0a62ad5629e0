// A busy frame in its steady state allocates nothing: a thousand updating
// components, a hundred waiting tasks and repeating timers cost no heap
// traffic per frame. Counted by replacing the global allocator, which the
// sanitizer builds own, so there the test is skipped.

#include <gtest/gtest.h>

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "tests/support/CountingAllocator.h"

#ifdef LUMO_ALLOCATOR_OWNED

TEST(SteadyFrame, AllocatesNothingPerFrame) { GTEST_SKIP() << "the sanitizer owns the allocator"; }

#else

using namespace platform;

namespace {

class Spinner : public Component {
public:
    float angle = 0;
    int frames = 0;

protected:
    void Update() override { angle += 1; }
    void LateUpdate() override { ++frames; }
};

Task Loop(int kind, const Spinner* watched) {
    for (;;) {
        switch (kind % 3) {
            case 0: co_await NextFrame(); break;
            case 1: co_await WaitSeconds(0.25f); break;
            default:
                co_await NextFrame();  // so the condition below is not already true forever
                co_await WaitUntil([watched] { return watched->frames % 7 == 0; });
                break;
        }
    }
}

}  // namespace

TEST(SteadyFrame, AllocatesNothingPerFrame) {
    Engine engine;
    Scene& scene = engine.scenes().ActiveScene();
    std::vector<Spinner*> spinners;
    for (int i = 0; i < 1000; ++i) {
        GameObject& o = scene.CreateGameObject("spinner");
        spinners.push_back(&o.AddComponent<Spinner>());
    }
    int ticks = 0;
    for (int i = 0; i < 100; ++i) spinners[static_cast<std::size_t>(i)]->StartTask(Loop(i, spinners[0]));
    for (int i = 0; i < 10; ++i) spinners[static_cast<std::size_t>(i)]->InvokeRepeating("tick", [&ticks] { ++ticks; }, 0, 0.1f);
    engine.AddFrameHook(FrameStage::Tweens, [] {});
    engine.RunFrames(120);  // warm up: every Start done, lists at their size

    long before = counting_allocator::allocations.load();
    engine.RunFrames(120);
    EXPECT_EQ(counting_allocator::allocations.load() - before, 0);
    EXPECT_EQ(spinners[999]->frames, 240);
    EXPECT_GT(ticks, 0);
}

#endif
