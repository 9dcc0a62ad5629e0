// The start-up sequence frame by frame: the steps in order, the consent wait
// of a first start, the sign-in wait, the registration date and the
// orientation panels.

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

#include "app/define/PlayerPrefsKey.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "support/LogCapture.h"
#include "tests/app/title/TitleFixture.h"

namespace {

using title_test::TitleTest;
namespace Key = AppDefine::PlayerPrefsKey;

// Drives the title scene with scripted services and checks what the player sees and what gets
// stored, sent and logged. RunNoting() is the stepping loop of the first tests: it notes the
// current step, asks the predicate, ticks the services and runs one frame, so a list of Step
// records grows alongside the run. Tests that don't compare the step order use the engine's
// RunUntil() or the fixture's RunToGame() instead. Preferences and the switches on services are
// set before StartTitle(), because the sequence acts on them as it runs.
struct Step {
    std::string term;
    float progress;
    long long frame;
};

// Adds a record of the steps to the title fixture. The test framework builds a new object for each
// test, so steps starts empty without being cleared; a test that starts the title twice would find
// both runs in one list.
class TitleSequenceTest : public TitleTest {
protected:
    // Steps until pred holds, noting each new step text with the progress
    // shown at that moment.
    bool RunNoting(const std::function<bool()>& pred, int maxFrames = 900) {
        for (int i = 0; i < maxFrames; ++i) {
            // Noting comes before the predicate, so the step on screen at the moment pred holds is
            // recorded too. Ticking before the frame lets a service's answer reach the sequence in
            // that same frame.
            Note();
            if (pred()) return true;
            services.Tick();
            window->RunFrames(1);
        }
        // The last frame of the loop has not been judged yet, so pred gets one more look before
        // the run counts as timed out.
        return pred();
    }
    // Compares with the last entry alone, so a step that stays for many frames gives one record,
    // while a step that came back after another would show up as an extra one. The InGame() test
    // comes first because the title ends with its scene and parts.title must not be read after
    // that.
    void Note() {
        if (InGame() || !parts.title) return;
        const std::string& term = parts.title->progressTerm();
        if (!term.empty() && (steps.empty() || steps.back().term != term))
            steps.push_back({term, parts.title->progressStepsDone(), window->engine().frame()});
    }
    // The five frames give the panel time to take its place before the tap. ASSERT_TRUE needs a
    // function returning void, which is why this returns nothing.
    void TapAgreeToAll() {
        ASSERT_TRUE(ConsentShown());
        Frames(5);
        Tap(*parts.terms->Obj_BtnAllAgreeUnCheck);
    }
    std::vector<Step> steps;
};

// Follows one start through all six steps and checks both sides of the consent: nothing is
// accepted or loaded before the tap, and everything is stored and loaded after it.
TEST_F(TitleSequenceTest, AFirstStartWaitsForConsentAndThenLoadsTheGameScene) {
    // A player who signed in once: the sign-in step lasts until it answers.
    platform::Preferences::SetString(Key::LoginPlatformID, "stored-id");
    platform::Preferences::Save();
    services.answerOnTick = true;
    services.answerSignIn = true;
    services.signInResult = true;
    StartTitle();
    ASSERT_TRUE(RunNoting([this] { return ConsentShown(); }));
    EXPECT_EQ(services.Count("terms_check"), 1);
    EXPECT_EQ(services.calls.front(), "InitHelper") << "the facade starts with developer mode off";

    // The sequence holds on the consent step for as long as the panel shows.
    Frames(120);
    EXPECT_TRUE(ConsentShown());
    EXPECT_EQ(parts.title->progressTerm(), "KEY_CODE_CHECK_POLICY");
    // Two steps, the helper and the SDK, are done when the policy check begins, so the count
    // stands at 2 and must not creep up during the 120 frames.
    EXPECT_FLOAT_EQ(parts.title->progressStepsDone(), 2);
    EXPECT_EQ(services.Count("terms_accept"), 0) << "logged once the player agrees, not before";
    EXPECT_FALSE(AppDataMgr::Instance().LoadedData) << "the data loads after consent";

    TapAgreeToAll();
    ASSERT_TRUE(RunNoting([this] { return InGame(); }));
    EXPECT_EQ(platform::Preferences::GetInt(Key::AgreeTerm), 1);
    EXPECT_EQ(platform::Preferences::GetInt(Key::AgreePrivacy), 1);
    EXPECT_EQ(platform::Preferences::GetInt(Key::OptPush_Use), 1);
    EXPECT_EQ(services.Count("terms_accept"), 1);
    EXPECT_TRUE(AppDataMgr::Instance().LoadedData);
    // Asks the scenes instead of looking at parts.title, as a pointer kept by the fixture would
    // prove nothing about whether the component still lives.
    EXPECT_TRUE(platform::FindObjectOfType<TitleMgr>() == nullptr) << "the title scene ended";

    // The number is the count of steps finished when the text first shows, which is also the
    // position in the list: the third entry has 2 steps behind it.
    const std::vector<std::pair<std::string, float>> expected = {
        {"KEY_CODE_INIT_HELPER", 0}, {"KEY_CODE_LOAD_SDK", 1},      {"KEY_CODE_CHECK_POLICY", 2},
        {"KEY_CODE_INIT_GAME_DATA", 3}, {"KEY_CODE_INIT_PLUGIN", 4}, {"KEY_CODE_LOAD_GAME_DATA", 5},
    };
    // The answered sign-in replaced the "stored-id" set at the top; without an answer the stored
    // id would stay.
    EXPECT_EQ(AppDataMgr::Instance().Data_User.UserID, "player-1");
    // Has to stop the test on a mismatch, because the loop below indexes expected by the length of
    // steps.
    ASSERT_EQ(steps.size(), expected.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(steps[i].term);
        EXPECT_EQ(steps[i].term, expected[i].first);
        EXPECT_FLOAT_EQ(steps[i].progress, expected[i].second);
    }
}

// The game at rest on the consent panel, stepped as the window steps it: the
// title sequence's wait on the panel lets the loop sleep, and once the player
// agrees the sequence goes on without waiting out rests.
TEST_F(TitleSequenceTest, AtRestOnTheConsentPanelTheLoopSleepsAndAgreeingGoesOnAtOnce) {
    StartTitle();
    ASSERT_TRUE(RunNoting([this] { return ConsentShown(); }));
    Frames(5);
    platform::Engine& engine = window->engine();
    constexpr double kFrame = 1.0 / 60;
    // A frame, then a rest as long as nothing is due (at most the window's
    // 1 s) that the next frame's delta spans; frames stepped and time taken.
    auto runAsTheWindow = [&](double seconds, const std::function<bool()>& until) {
        // Time here is the sum of the deltas handed to the engine, not real time. A rest of 0.4 s
        // makes the next delta 0.4, one of 5 s is cut to 1.0, and one of 0.005 s is raised to a
        // normal frame of 1/60.
        int frames = 0;
        double now = 0, delta = kFrame;
        while (now < seconds && !until()) {
            window->RunFrames(1, static_cast<float>(delta));
            ++frames;
            now += delta;
            const double rest = engine.SecondsUntilNextChange();
            delta = rest > kFrame ? std::min(rest, 1.0) : kFrame;
        }
        return std::pair<int, double>(frames, now);
    };
    // With nothing due, the first frame takes 1/60 s and the later ones 1 s each, so 10 s pass in
    // 11 frames. The limit of 15 leaves room for a few extra wake-ups, while a loop that never
    // sleeps would need about 600.
    const auto [restingFrames, restingTime] = runAsTheWindow(10.0, [] { return false; });
    EXPECT_LE(restingFrames, 15) << "a panel waiting for a tap steps about a frame a second";
    ASSERT_TRUE(ConsentShown());

    Tap(*parts.terms->Obj_BtnAllAgreeUnCheck);
    window->RunFrames(1);
    engine.RequestFrame();  // the window's frame after one that handled input
    const auto [frames, took] = runAsTheWindow(10.0, [this] { return InGame(); });
    ASSERT_TRUE(InGame());
    EXPECT_LT(took, 1.0) << "the panel closes half a second after the tap and the steps after it wait only for timed waits; a missed wake-up waits out a whole rest";
}

// Both starts share the stored preferences, and the agreement saved by the first is what lets the
// second pass the consent step.
TEST_F(TitleSequenceTest, TheSecondStartSkipsConsent) {
    StartTitle();
    ASSERT_TRUE(window->engine().RunUntil([this] { return ConsentShown(); }, 900));
    Frames(5);
    Tap(*parts.terms->Obj_BtnAllAgreeUnCheck);
    ASSERT_TRUE(RunToGame());

    // Count() would otherwise still find the terms events of the first start, and the zeros below
    // could not hold.
    services.events.clear();
    StartTitle();
    bool consentSeen = false;
    ASSERT_TRUE(window->engine().RunUntil([&] {
        // Latches the sighting, so a panel that appears briefly and closes by itself still fails
        // the test.
        consentSeen = consentSeen || ConsentShown();
        return InGame();
    }, 900));
    EXPECT_FALSE(consentSeen);
    EXPECT_EQ(services.Count("terms_check"), 0);
    EXPECT_EQ(services.Count("terms_accept"), 0);
}

// Measures the sign-in wait in frames. At 60 frames a second the two-second limit is 120 frames,
// and the case allows up to 123 for the frames spent passing from step to step.
TEST_F(TitleSequenceTest, AStoredSignInIsWaitedForTwoSecondsAtMost) {
    struct Case { const char* name; const char* storedId; bool answers; int minFrames, maxFrames; };
    const Case cases[] = {
        {"a guest goes straight on", "", false, 0, 2},
        {"a sign-in that never answers holds two seconds", "stored-id", false, 120, 123},
        {"a sign-in that succeeds goes on at once", "stored-id", true, 0, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Consent is given beforehand so that no panel holds the sequence and the sign-in is the
        // wait being measured.
        platform::Preferences::SetInt(Key::AgreeTerm, 1);
        platform::Preferences::SetInt(Key::AgreePrivacy, 1);
        platform::Preferences::SetString(Key::LoginPlatformID, c.storedId);
        platform::Preferences::Save();
        // Drops the calls recorded by the previous case as well as its switches, so it must come
        // before the new switches are set.
        services = {};
        services.answerSignIn = c.answers;
        services.signInResult = true;
        StartTitle();
        // From the frame the data is loaded to the frame the next step shows.
        ASSERT_TRUE(window->engine().RunUntil([] { return AppDataMgr::isExist() && AppDataMgr::Instance().LoadedData; }, 900));
        const long long loaded = window->engine().frame();
        ASSERT_TRUE(window->engine().RunUntil(
            [this] { return parts.title->progressTerm() == "KEY_CODE_LOAD_GAME_DATA"; }, 900));
        const long long wait = window->engine().frame() - loaded;
        EXPECT_GE(wait, c.minFrames);
        EXPECT_LE(wait, c.maxFrames);
        // Taken as a copy while the data step shows, since the run to the game goes on before the
        // id is compared.
        const std::string userId = AppDataMgr::Instance().Data_User.UserID;
        ASSERT_TRUE(RunToGame());
        if (*c.storedId == '\0') {
            EXPECT_EQ(std::count(services.calls.begin(), services.calls.end(), "Init_GPGS_AGC"), 0);
            EXPECT_EQ(userId, "");
        } else {
            // An unanswered sign-in leaves the stored id in use, so play continues under the id
            // known from before. The request for the cloud copy carries that same id, for example
            // "LoadDB_UserData:stored-id" after the timeout.
            EXPECT_EQ(userId, c.answers ? "player-1" : "stored-id");
            EXPECT_NE(std::find(services.calls.begin(), services.calls.end(), "LoadDB_UserData:" + userId),
                      services.calls.end())
                << "the cloud copy is asked for with the known id";
        }
    }
}

// Covers writing and reading of the date with one text form, year first. A date in another form is
// logged as an error and replaced by the current game time, and the start-up goes on.
TEST_F(TitleSequenceTest, TheRegistrationDateIsStoredAndReadInOneForm) {
    struct Case { const char* name; bool nru; const char* stored; const char* regist; bool logged; };
    const Case cases[] = {
        // The game clock at the test time: 2021-03-15 00:00 UTC is 2021-03-14 16:00 at UTC-8.
        {"first run stores the game clock", true, nullptr, "2021-03-14 16:00:00", false},
        {"a later run reads it back", false, "2020-01-02 03:04:05", "2020-01-02 03:04:05", false},
        {"an unreadable date falls back to now", false, "3/14/2021 4:00:00 PM", "2021-03-14 16:00:00", true},
        {"no stored date keeps the default", false, nullptr, "0001-01-01 00:00:00", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        // The first case stores a date of its own, and the last one needs the key to be absent, so
        // everything is wiped per case and the consent set again.
        platform::Preferences::DeleteAll();
        platform::Preferences::SetInt(Key::AgreeTerm, 1);
        platform::Preferences::SetInt(Key::AgreePrivacy, 1);
        // A null means the key is never written, which differs from storing an empty text.
        if (c.stored) platform::Preferences::SetString("DATEREGISTUSER", c.stored);
        platform::Preferences::Save();
        services = {};
        services.nru = c.nru;
        StartTitle();
        ASSERT_TRUE(RunToGame()) << "the start-up never stops on the date";
        EXPECT_EQ(AppDataMgr::Instance().Date_Regist.ToString("yyyy-MM-dd HH:mm:ss"), c.regist);
        // Compared both ways: the unreadable date must log its key, and the other three cases must
        // stay silent about it.
        EXPECT_EQ(log.HasError("DATEREGISTUSER"), c.logged);
        if (c.nru) {
            EXPECT_EQ(platform::Preferences::GetString("DATEREGISTUSER"), c.regist);
            EXPECT_EQ(services.Property("reg_date"), c.regist);
        } else {
            // reg_date goes out in the nru case alone; a date that was merely read back or
            // defaulted is not sent again.
            EXPECT_EQ(services.Property("reg_date"), "<none>");
        }
        EXPECT_EQ(services.Property("last_login_date"), "2021-03-14 16:00:00");
        EXPECT_EQ(services.Property("notification_flag"), "n");
        EXPECT_EQ(services.Property("best_level"), "0");
        EXPECT_EQ(services.Property("current_version"), TitleMgr::AppVersion());
    }
}

// Runs five starts on the same stored data, with a different install day each time. af_app_opened
// belongs to the first start, and a day event goes out on days 1, 7 and 30 but not on 0 or 4.
TEST_F(TitleSequenceTest, TheSdkTaskSendsItsAttributionEventsOnce) {
    struct Case { int day; const char* dayEvent; };
    const Case cases[] = {{0, nullptr}, {1, "af_d1"}, {4, nullptr}, {7, "af_d7"}, {30, "af_d30"}};
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        platform::Preferences::SetInt(Key::AgreeTerm, 1);
        platform::Preferences::SetInt(Key::AgreePrivacy, 1);
        platform::Preferences::Save();
        // Replaces the record of sent events but leaves the preferences alone, so the game itself
        // has to remember that af_app_opened was already sent.
        services = {};
        services.installDay = c.day;
        StartTitle();
        ASSERT_TRUE(RunToGame());
        std::map<std::string, int> sent;
        for (const auto& [name, params] : services.attribution) {
            ++sent[name];
            EXPECT_EQ(params, (std::vector<std::string>{"user-id", "device-uuid"}));
        }
        // Reading a missing name through the map's brackets inserts it with 0, which gives the
        // comparison its value. It also means the size of sent can't be used for the total.
        EXPECT_EQ(sent["af_app_opened"], first ? 1 : 0) << "once per install";
        if (c.dayEvent) {
            EXPECT_EQ(sent[c.dayEvent], 1);
        }
        // Catches any event not named above: day 0 gives 1 + 0, day 1 gives 0 + 1 and day 4 gives
        // none.
        EXPECT_EQ(services.attribution.size(), (first ? 1u : 0u) + (c.dayEvent ? 1u : 0u));
        EXPECT_TRUE(services.Callback_AdClick_Banner && services.Callback_AdClick_Interstitial &&
                    services.Callback_AdClick_RewardAd);
        EXPECT_TRUE(std::filesystem::exists(dir.path() / "UAD.bytes")) << "the ad counters are made and saved";
        first = false;
    }
}

TEST_F(TitleSequenceTest, TurningTheScreenSwitchesTitlePanelsAndBothBarsMoveTogether) {
    services.sdkReady = false;  // hold on the SDK step
    StartTitle();
    Frames(10);
    TitleMgr& title = *parts.title;
    EXPECT_TRUE(title.Obj_PanTitle->activeSelf());
    EXPECT_FALSE(title.Obj_PanTitleLandscape->activeSelf());
    // Wider than high selects the landscape panel. The switch happens as a frame runs, so one
    // frame must pass before the panels are read.
    platform::Screen::SetSize(1280, 720);
    Frames(1);
    EXPECT_FALSE(title.Obj_PanTitle->activeSelf());
    EXPECT_TRUE(title.Obj_PanTitleLandscape->activeSelf());
    // Two bars, one for each orientation. Checking the number first keeps the loop over them from
    // passing on an empty list.
    ASSERT_EQ(title.List_SliderProgress.size(), 2u);
    // One of six steps is done while the SDK step holds, so each bar stands at 1/6, about 0.167,
    // including the one on the hidden panel.
    for (platform::Slider* bar : title.List_SliderProgress) EXPECT_NEAR(bar->value(), 1.0f / 6, 1e-5f);
    for (platform::Text* label : title.List_lblProgress) EXPECT_EQ(label->text(), "Connecting services...");
    for (platform::Text* label : title.List_lblVersion) EXPECT_EQ(label->text(), "v" + TitleMgr::AppVersion());
    platform::Screen::SetSize(720, 1280);
    Frames(1);
    EXPECT_TRUE(title.Obj_PanTitle->activeSelf());
    EXPECT_FALSE(title.Obj_PanTitleLandscape->activeSelf());
}

}  // namespace
