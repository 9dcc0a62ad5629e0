// Scenes: building, loading, keeping objects across loads, finding by type,
// copying templates and component lookups.

#include <gtest/gtest.h>

#include "SceneTestSupport.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Object.h"
#include "platform/scene/Scene.h"

using namespace platform;
using scenetest::Calls;
using scenetest::ErrorCapture;
using scenetest::Recorder;
using scenetest::Take;

namespace {

// A screen with widgets wired by its builder.
class Panel : public ComponentOf<Panel> {
public:
    // Optional: Awake tests it for null, so a panel whose log is not set yet wakes without
    // recording anything.
    Calls* calls = nullptr;
    GameObject* button = nullptr;   // inside the panel's own tree
    GameObject* shared = nullptr;   // elsewhere in the scene
    Panel* self = nullptr;
    int score = 0;
    GameObject* buttonSeenInAwake = nullptr;

    // Passing all three pointers is harmless, because one that leads outside the copied tree keeps
    // its value, as the copying test below checks. A new field that can point inside the tree has
    // to be added here too, or the copy would go on pointing into its template.
    void RemapReferences(const ObjectMap& map) override {
        map.Remap(button);
        map.Remap(shared);
        map.Remap(self);
    }

protected:
    void Awake() override {
        // A snapshot of the field as Awake finds it. Comparing it with button later tells whether
        // the wiring or the remap came first, which button alone could not show. It is not
        // remapped itself, since the copy's own Awake overwrites it.
        buttonSeenInAwake = button;
        if (calls) calls->push_back("Panel.Awake");
    }
};

// Copied with its text when a tree is instantiated, unlike Socket, which derives from Component
// directly and is dropped.
class Label : public ComponentOf<Label> {
public:
    std::string text;
};

// Not copyable: Clone is left as the base's.
class Socket : public Component {};

}  // namespace

TEST(SceneLoad, BuilderWiresFieldsBeforeAnyAwakeThenStartWaitsForTheFrame) {
    Calls calls;  // outlives the engine, whose teardown still records
    Engine engine;
    // Starts true, so the check after the load also fails if the builder never ran.
    bool activeDuringBuild = true;
    engine.scenes().RegisterScene("Game", [&](Scene& scene) {
        auto& root = scene.CreateGameObject("Root");
        auto& panel = root.AddComponent<Panel>();
        auto& button = scene.CreateGameObject("Button", &root.transform());
        button.AddComponent<Recorder>(&calls, "button");
        panel.button = &button;
        panel.calls = &calls;
        activeDuringBuild = root.activeInHierarchy();
        calls.push_back("built");
    });
    ASSERT_TRUE(engine.scenes().LoadScene("Game"));  // between frames: at once
    EXPECT_FALSE(activeDuringBuild);
    // The parent's Panel wakes before the button beneath it. There is no button.Start yet because
    // no frame has been stepped.
    EXPECT_EQ(Take(calls), (Calls{"built", "Panel.Awake", "button.Awake", "button.OnEnable"}));
    EXPECT_EQ(engine.scenes().ActiveScene().name(), "Game");
    Panel* panel = FindObjectOfType<Panel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->buttonSeenInAwake, panel->button);
    engine.Step(0.1f);
    EXPECT_EQ(Take(calls), (Calls{"button.Start", "button.Update", "button.LateUpdate"}));
}

TEST(SceneLoad, LoadDuringAFrameReplacesTheSceneAtItsEndAndKeptObjectsSurvive) {
    Calls calls;  // outlives the engine, whose teardown still records
    Engine engine;
    engine.scenes().RegisterScene("Title", [&](Scene& scene) {
        auto& screen = scene.CreateGameObject("TitleScreen");
        auto& r = screen.AddComponent<Recorder>(&calls, "title");
        r.recordUpdates = false;
        r.onUpdate = [&](Recorder&) {
            // Inside a frame this is only a request, carried out at the frame's end. The frame
            // number limits it to one request. With recordUpdates off the action still runs, but
            // leaves no Update entry in the log.
            if (engine.frame() == 1) engine.scenes().LoadScene("Game");
        };
        auto& keeper = scene.CreateGameObject("AppDataMgr");
        keeper.AddComponent<Recorder>(&calls, "keeper").recordUpdates = false;
        DontDestroyOnLoad(keeper);
    });
    engine.scenes().RegisterScene("Game", [&](Scene& scene) {
        scene.CreateGameObject("Board").AddComponent<Recorder>(&calls, "board").recordUpdates = false;
    });
    engine.scenes().LoadScene("Title");
    Take(calls);
    // Taken before the second load, so the checks after it look at the very object that was kept.
    // GetRoot(0) is reached only when there is one root; otherwise the null pointer makes the
    // assertion end the test.
    auto* keeper = engine.scenes().KeptScene().rootCount() == 1 ? &engine.scenes().KeptScene().GetRoot(0)
                                                                : nullptr;
    ASSERT_NE(keeper, nullptr);

    engine.Step(0.1f);
    // The keeper starts before the title although the builder made it second. There is no
    // board.Start, since the new scene arrives after this frame's callbacks have run.
    EXPECT_EQ(Take(calls), (Calls{"keeper.Start", "title.Start", "title.OnDisable", "title.OnDestroy",
                                  "board.Awake", "board.OnEnable"}))
        << "the old scene goes at the end of the frame, then the new one wakes";
    EXPECT_EQ(engine.scenes().ActiveScene().name(), "Game");
    // Only the board counts: the keeper is a root of the kept scene, not of this one.
    EXPECT_EQ(engine.scenes().ActiveScene().rootCount(), 1);
    EXPECT_EQ(keeper->name(), "AppDataMgr");
    EXPECT_TRUE(keeper->activeInHierarchy());

    // No Step is needed, as this call comes between frames. The old board goes without ever having
    // started, and the keeper is absent from the log because the load leaves it alone.
    engine.scenes().LoadScene("Game");  // reloading builds a fresh copy
    EXPECT_EQ(Take(calls), (Calls{"board.OnDisable", "board.OnDestroy", "board.Awake", "board.OnEnable"}));
}

TEST(SceneLoad, UnknownSceneAndNonRootKeepAreRefused) {
    Engine engine;
    ErrorCapture capture;
    EXPECT_FALSE(engine.scenes().LoadScene("Nowhere"));
    auto& parent = CreateGameObject("parent");
    auto& child = CreateGameObject("child", &parent.transform());
    // The child has a parent, so the call logs an error and leaves it in its scene. With the
    // failed load above that makes two errors.
    DontDestroyOnLoad(child);
    EXPECT_EQ(engine.scenes().KeptScene().rootCount(), 0);
    EXPECT_EQ(capture.errors.size(), 2u);
    EXPECT_EQ(child.scene(), &engine.scenes().ActiveScene());
}

TEST(SceneFind, ByTypeInCreationOrderSkippingInactive) {
    Engine engine;
    auto& hidden = CreateGameObject("hidden");
    auto& a = hidden.AddComponent<Label>();
    hidden.SetActive(false);
    auto& b = CreateGameObject("b").AddComponent<Label>();
    auto& c = CreateGameObject("c").AddComponent<Label>();
    EXPECT_EQ(FindObjectOfType<Label>(), &b);
    // Passing true also considers inactive objects; the hidden label was created first, so it
    // comes ahead of b.
    EXPECT_EQ(FindObjectOfType<Label>(true), &a);
    EXPECT_EQ(FindObjectsOfType<Label>(), (std::vector<Label*>{&b, &c}));
    EXPECT_EQ(FindObjectOfType<Panel>(), nullptr);
    // The object goes during the step, not in this call, so the lookup has to follow it.
    Destroy(b.gameObject());
    engine.Step(0.1f);
    EXPECT_EQ(FindObjectOfType<Label>(), &c);
}

TEST(SceneFind, ComponentLookupsOnTheHierarchy) {
    Engine engine;
    // The tree is root over mid and off, with leaf under mid. Mid has no Label of its own, so
    // lookups from it must go down to leaf or up to root.
    auto& root = CreateGameObject("root");
    auto& mid = CreateGameObject("mid", &root.transform());
    auto& leaf = CreateGameObject("leaf", &mid.transform());
    auto& off = CreateGameObject("off", &root.transform());
    auto& rootLabel = root.AddComponent<Label>();
    auto& leafLabel = leaf.AddComponent<Label>();
    auto& offLabel = off.AddComponent<Label>();
    auto& second = leaf.AddComponent<Label>();
    off.SetActive(false);

    EXPECT_EQ(leaf.GetComponent<Label>(), &leafLabel);
    EXPECT_EQ(leaf.GetComponents<Label>(), (std::vector<Label*>{&leafLabel, &second}));
    EXPECT_EQ(mid.GetComponentInChildren<Label>(), &leafLabel);
    EXPECT_EQ(mid.GetComponentInParent<Label>(), &rootLabel);
    // The object's own label comes first, then those below it, with off left out. Passing true
    // adds it: 1 on root, 2 on leaf and 1 on off make 4.
    EXPECT_EQ(root.GetComponentsInChildren<Label>(),
              (std::vector<Label*>{&rootLabel, &leafLabel, &second}));
    EXPECT_EQ(root.GetComponentsInChildren<Label>(true).size(), 4u);
    // Inactivity counts for the object the search starts from as well, not just for its children.
    EXPECT_EQ(off.GetComponentInChildren<Label>(), nullptr);
    EXPECT_EQ(off.GetComponentInChildren<Label>(true), &offLabel);
    EXPECT_EQ(leafLabel.GetComponent<Transform>(), &leaf.transform());
}

TEST(SceneInstantiate, CopiesTheTreeRemapsInnerReferencesAndWakesAfterwards) {
    Calls calls;  // outlives the engine, whose teardown still records
    Engine engine;
    auto& shared = CreateGameObject("shared");
    auto& pool = CreateGameObject("pool");
    // The offset makes local and world pose differ: a card at local x 1 under this pool is at
    // world x 101.
    pool.transform().SetLocalPosition({100, 0, 0});
    auto& templ = CreateGameObject("Card", &pool.transform());
    templ.transform().SetLocalPosition({1, 2, 0});
    templ.SetLayer(8);
    // The object is active, so Awake runs inside AddComponent, before button and calls are set.
    // The template therefore records nothing, and the one Panel.Awake expected later can only be
    // the copy's.
    auto& panel = templ.AddComponent<Panel>();
    auto& face = CreateGameObject("Face", &templ.transform());
    face.AddComponent<Label>().text = "A";
    face.AddComponent<Socket>();
    panel.button = &face;
    panel.shared = &shared;
    panel.self = &panel;
    panel.score = 7;
    panel.calls = &calls;
    Take(calls);

    ErrorCapture capture;
    auto& board = CreateGameObject("board");
    // Given a component, Instantiate copies its whole object and returns the matching component of
    // the copy.
    Panel* copy = Instantiate(panel, &board.transform());
    ASSERT_NE(copy, nullptr);
    ASSERT_NE(copy, &panel);
    GameObject& copyRoot = copy->gameObject();
    EXPECT_EQ(copyRoot.name(), "Card(Clone)");
    EXPECT_EQ(copyRoot.layer(), 8);
    EXPECT_EQ(copyRoot.transform().parent(), &board.transform());
    EXPECT_EQ(copyRoot.transform().localPosition(), (Vector3{1, 2, 0})) << "local pose under the new parent";
    EXPECT_EQ(copy->score, 7);
    ASSERT_EQ(copyRoot.transform().childCount(), 1);
    GameObject& copyFace = copyRoot.transform().GetChild(0).gameObject();
    EXPECT_EQ(copyFace.name(), "Face");
    EXPECT_EQ(copyFace.GetComponent<Label>()->text, "A");
    EXPECT_EQ(copyFace.GetComponent<Socket>(), nullptr) << "an uncopyable component is left out";
    EXPECT_EQ(capture.errors.size(), 1u);
    EXPECT_EQ(copy->button, &copyFace) << "inner reference follows the copy";
    EXPECT_EQ(copy->self, copy);
    EXPECT_EQ(copy->shared, &shared) << "outer reference is kept";
    EXPECT_EQ(copy->buttonSeenInAwake, &copyFace) << "Awake runs after the remap";
    EXPECT_EQ(Take(calls), (Calls{"Panel.Awake"}));

    // Done after the error count and the log have been checked, because this second copy meets the
    // Socket and wakes a Panel again. Without a parent its local position becomes the template's
    // world position: 100 + 1, 0 + 2.
    GameObject& loose = Instantiate(templ);
    EXPECT_EQ(loose.transform().parent(), nullptr);
    EXPECT_EQ(loose.transform().position(), (Vector3{101, 2, 0})) << "a root copy keeps the world pose";
    EXPECT_EQ(loose.scene(), &engine.scenes().ActiveScene());
}

TEST(SceneInstantiate, InactiveTemplateGivesASleepingCopy) {
    Calls calls;  // outlives the engine, whose teardown still records
    Engine engine;
    auto& templ = CreateGameObject("Effect");
    templ.AddComponent<Recorder>(&calls, "fx");
    templ.SetActive(false);
    Take(calls);
    // The copy takes over the template's inactive state, so it gets no callbacks until it is
    // switched on.
    GameObject& copy = Instantiate(templ);
    EXPECT_FALSE(copy.activeSelf());
    EXPECT_TRUE(calls.empty());
    copy.SetActive(true);
    EXPECT_EQ(Take(calls), (Calls{"fx.Awake", "fx.OnEnable"})) << "the copy has its own first Awake";
}
