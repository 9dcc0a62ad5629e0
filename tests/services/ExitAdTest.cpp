// The exit interstitial: the bridge's named calls reach the SDK, the SDK's
// named answers reach the receiver through the dispatch queue, and only the
// close types 0, 1 and 2 act (2 ends the app).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/ads/ExitAdSdk.h"
#include "platform/core/Dispatch.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "services/MyZavHandler.h"
#include "services/Vexa_AppHelper.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using platform::ads::ExitAdSdk;

namespace {

// Drives the exit page end to end against an embedded ad SDK, with the app's quit action replaced
// by a counter so that a type 2 close can be observed without ending the test process. The
// dispatch queue, preferences, SDK and plugin are process-wide, so they are reset before the
// engine becomes current, and no test inherits queued answers or a page from the one before. A
// test makes a request, runs frames so that the queue delivers the answers, then reads the page,
// the volume and the quit count.
class ExitAdTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Dispatch::Clear();
        platform::DataFolder::Set(dir.path());
        platform::Preferences::ResetForTests(dir.path());
        ExitAdSdk::Reset();
        ZavPub::Plugin::ResetInstance();
        engine = std::make_unique<platform::Engine>();
        engine->MakeCurrent();
        MyZavHandler::SetQuitApplication([this] { ++quits; });
    }
    // The engine goes first, while the plugin and SDK it worked with are still in place. The quit
    // hook captures this fixture, so it is cleared before the fixture itself is destroyed.
    void TearDown() override {
        engine.reset();
        MyZavHandler::SetQuitApplication({});
        ZavPub::Plugin::ResetInstance();
        ExitAdSdk::Reset();
        platform::Dispatch::Clear();
        platform::Preferences::ResetForTests(dir.path());
        platform::DataFolder::Reset();
    }
    // The back key's request, then frames until the page is up.
    void BackKey() {
        ZavPub::Plugin::Instance().prepareInterstitialAd(MyZavHandler::kPlacement, MyZavHandler::kHandlerName);
        engine->RunFrames(3);
    }
    float Volume() { return Vexa_AppHelper::Instance().MasterVolume(); }

    testing_support::TempDir dir;
    std::unique_ptr<platform::Engine> engine;
    int quits = 0;
};

// A receiver that records what its entry points passed on.
class RecordingHandler : public ZavPub::EventHandler {
public:
    // The handler name differs from "receiver", the name of the game object that carries it in the
    // tests below.
    RecordingHandler() { handlerName = "recorder"; }
    std::vector<int> closes;
    std::vector<bool> completions;

protected:
    // Gets the close type already turned into a number, so text such as "x" leaves no entry in
    // closes.
    void onClose(int type) override { closes.push_back(type); }
    void onVideoCompleted(bool verify) override { completions.push_back(verify); }
};

}  // namespace

TEST_F(ExitAdTest, BackKeyLoadsShowsAndSilencesThroughNamedCallsBothWays) {
    MyZavHandler& handler = MyZavHandler::Instance();
    EXPECT_EQ(handler.gameObject().name(), "interstitialhandler");
    Vexa_AppHelper::Instance();
    ZavPub::Plugin::Instance().prepareInterstitialAd(MyZavHandler::kPlacement, MyZavHandler::kHandlerName);
    // The request only queues work. The show call recorded below is not made by this test: it
    // follows from the SDK's answer during the three frames.
    EXPECT_FALSE(ExitAdSdk::Instance().CurrentPage()) << "nothing answers inside the call";
    engine->RunFrames(3);
    ASSERT_TRUE(ExitAdSdk::Instance().CurrentPage());
    EXPECT_EQ(ExitAdSdk::Instance().CurrentPage()->placementId, "interstitial");
    EXPECT_EQ(ExitAdSdk::Instance().calls(),
              (std::vector<std::string>{"prepareInterstitialAd(interstitial,interstitialhandler)",
                                        "showInterstitialAd(interstitial)"}));
    EXPECT_EQ(Volume(), 0.0f);
    // Closing is answered through the queue as well, so the sound comes back only after further
    // frames.
    ASSERT_TRUE(ExitAdSdk::Instance().ClosePage(ExitAdSdk::Simple));
    engine->RunFrames(2);
    EXPECT_EQ(Volume(), 1.0f);
    EXPECT_EQ(quits, 0);
}

// The whole text has to be the number: "2x" and " 2" are refused although they contain a 2. "5" is
// a number but has no action, so it neither resumes the sound nor quits.
TEST_F(ExitAdTest, OnlyDecimalZeroOneAndTwoAct) {
    MyZavHandler::Instance();
    Vexa_AppHelper::Instance();
    struct Case {
        const char* type;
        bool resumes;
        bool quits;
    };
    const Case cases[] = {
        {"0", true, false}, {"1", true, false}, {"2", false, true}, {"5", false, false},
        {"x", false, false}, {"", false, false}, {"2x", false, false}, {" 2", false, false}, {"-2", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("type \"") + c.type + "\"");
        quits = 0;
        // Every row starts silent with a quit count of zero. Otherwise the row for "2" would see
        // the volume 1 left by the row for "1", and the row for "5" would see the quit left by
        // "2".
        Vexa_AppHelper::Instance().MuteAllSound(true);
        // Called directly rather than through the SDK, so the effect is there at once and no frame
        // has to run.
        MyZavHandler::Instance().onCloseBinding(c.type);
        EXPECT_EQ(Volume(), c.resumes ? 1.0f : 0.0f);
        EXPECT_EQ(quits, c.quits ? 1 : 0);
    }
}

TEST_F(ExitAdTest, LeavingFromThePageEndsTheAppAndAFailedLoadChangesNothing) {
    MyZavHandler::Instance();
    Vexa_AppHelper::Instance();
    BackKey();
    ASSERT_TRUE(ExitAdSdk::Instance().ClosePage(ExitAdSdk::Exit));
    engine->RunFrames(2);
    EXPECT_EQ(quits, 1);

    quits = 0;
    // An exit close does not bring the sound back, so it is restored by hand here. Only then does
    // a volume of 1 at the end show that the failed load left it alone.
    Vexa_AppHelper::Instance().MuteAllSound(false);
    ExitAdSdk::Instance().SetLoadFailure("no_fill");
    BackKey();
    EXPECT_FALSE(ExitAdSdk::Instance().CurrentPage());
    EXPECT_EQ(Volume(), 1.0f) << "the game was never silenced";
    EXPECT_EQ(quits, 0);
}

TEST_F(ExitAdTest, EntryPointsReadTheirTextAsTheSdkSendsIt) {
    auto& handler = platform::CreateGameObject("receiver").AddComponent<RecordingHandler>();
    const struct {
        const char* method;
        const char* arg;
    } messages[] = {{"onVideoCompletedBinding", "Y"}, {"onVideoCompletedBinding", "y"},
                    {"onVideoCompletedBinding", "N"}, {"onCloseBinding", "1"},
                    {"onCloseBinding", "x"}};
    // Receive reports whether the method name is known, not whether the argument was useful: "x"
    // returns true yet adds nothing to closes. Only an uppercase "Y" counts as verified; "y" and
    // "N" both arrive as false.
    for (const auto& m : messages) EXPECT_TRUE(handler.Receive(m.method, m.arg));
    EXPECT_FALSE(handler.Receive("onSomethingElse", "1"));
    EXPECT_EQ(handler.completions, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(handler.closes, std::vector<int>{1});
}

TEST_F(ExitAdTest, AReceiverGoneBeforeDeliveryGetsNothing) {
    auto& object = platform::CreateGameObject("receiver");
    auto& handler = object.AddComponent<RecordingHandler>();
    (void)handler;
    ZavPub::Plugin::Instance().prepareInterstitialAd("interstitial", "recorder");
    ZavPub::Plugin::Instance().showInterstitialAd("interstitial");
    // Both requests were made without running a frame, so the receiver is destroyed before
    // anything can be delivered. The object and handler references must not be used after this
    // point.
    engine->DestroyImmediate(object);
    engine->RunFrames(3);  // the answers find no receiver and are dropped
    SUCCEED();
}
