// The machinery under every event: the drop rule, names with spaces, the
// generic forms and the resolvers' edge values.

#include <functional>

#include "EventsFixture.h"
#include "support/LogCapture.h"

namespace {

using events_test::EventsFixture;
using platform::analytics::EventParam;

// Leaves analytics not ready on purpose: the drop rule needs that state, and the tests that read
// sent events call MakeAnalyticsReady themselves.
struct EventLayer : EventsFixture {
    void SetUp() override {
        // The base sets up first, then the settings load, and only then is the facade created, so
        // it starts with those settings.
        EventsFixture::SetUp();
        LoadSettings();
        helper = &Facade();
    }
    Vexa_AppHelper* helper = nullptr;
};

TEST_F(EventLayer, EverythingBeforeReadinessIsLostAndTheSameCallsSendAfter) {
    // One lambda for both rounds, so readiness is the only difference between the calls that are
    // lost and the calls that are sent.
    auto send = [&] {
        helper->LogEvent("terms_check");
        helper->LogSetUserID("device-1");
        helper->LogSetUserProperty("LANG", "English");
    };
    send();
    EXPECT_TRUE(Records().empty());
    // The attribution service learns the id whatever the analytics state.
    EXPECT_EQ(platform::analytics::NamedEventAttribution::Instance().customerUserId(), "device-1");

    MakeAnalyticsReady(*helper);
    // Drops whatever becoming ready may have recorded itself, so the count below belongs to the
    // second round alone.
    platform::analytics::Analytics::Instance().ClearRecords();
    send();
    // Three and not six: the calls made before readiness were dropped, not kept and sent later.
    ASSERT_EQ(Records().size(), 3u);
    EXPECT_EQ(Records()[0].name, "terms_check");
    // An event without parameters of its own still carries the five common ones.
    EXPECT_EQ(Records()[0].params.size(), 5u);
    EXPECT_EQ(Records()[1].kind, "user_id");
    EXPECT_EQ(Records()[2].kind, "user_property");
}

TEST_F(EventLayer, SpacesBecomeUnderscoresInNamesAndKeysButNotInValues) {
    MakeAnalyticsReady(*helper);
    platform::analytics::Analytics::Instance().ClearRecords();
    // The three calls take different routes, the bare form, the single pair and the flat list, and
    // the renaming has to hold in each.
    helper->FA_LogEvent("level up", "new level", std::string("ten and one"));
    helper->LogEvent("sign up", "sign method", "Google Play");
    helper->LogEvent("ad err", std::vector<AppEventValue>{std::string("err code"), std::string("no fill")});
    const auto events = Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].name, "level_up");
    // The whole list is compared, because FA_LogEvent sends its own pair without the common
    // parameters.
    EXPECT_EQ(events[0].params, std::vector<EventParam>{EventParam::String("new_level", "ten and one")});
    EXPECT_EQ(events[1].name, "sign_up");
    // In this form the given pair is found at index 4, not after five common values as in the list
    // forms.
    EXPECT_EQ(events[1].params[4], EventParam::String("sign_method", "Google Play"));
    EXPECT_EQ(events[2].name, "ad_err");
    EXPECT_EQ(events[2].params.back(), EventParam::String("err_code", "no fill"));
}

TEST_F(EventLayer, GenericFormsKeepTheKindOfEachValue) {
    MakeAnalyticsReady(*helper);
    struct Case {
        const char* name;
        std::function<void()> send;
        bool sent;
        std::vector<EventParam> tail;  // what follows the common head
    };
    // A flat list is read as name, value, name, value. With three entries the last name has no
    // value and the whole event is dropped, including the complete pair a, 1. An empty list sends
    // nothing either, although an event with no list at all is sent.
    const Case cases[] = {
        {"flat list of three sends nothing",
         [&] { helper->LogEvent("e", std::vector<AppEventValue>{std::string("a"), int64_t{1}, std::string("b")}); },
         false, {}},
        {"empty flat list sends nothing", [&] { helper->LogEvent("e", std::vector<AppEventValue>{}); }, false, {}},
        {"a fraction arrives as a double",
         [&] { helper->LogEvent("e", std::vector<AppEventValue>{std::string("rate"), 0.5}); }, true,
         {EventParam::Double("rate", 0.5)}},
        {"a number as a name is sent as its text",
         [&] { helper->LogEvent("e", std::vector<AppEventValue>{int64_t{7}, int64_t{70}}); }, true,
         {EventParam::Long("7", 70)}},
        {"pairs after the five", [&] { helper->LogEvent("e", AppEventParams{{"n", int64_t{3}}}); }, true,
         {EventParam::Long("n", 3)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::analytics::Analytics::Instance().ClearRecords();
        c.send();
        const auto events = Events();
        ASSERT_EQ(events.size(), c.sent ? 1u : 0u);
        // A dropped event leaves no element to look at, so the checks on its parameters have to be
        // skipped.
        if (!c.sent) continue;
        // The size is asserted first because the next line steps five places past the start. What
        // is left must be just the pairs the caller gave.
        ASSERT_EQ(events[0].params.size(), 5u + c.tail.size());
        EXPECT_EQ(std::vector<EventParam>(events[0].params.begin() + 5, events[0].params.end()), c.tail);
    }

    platform::analytics::Analytics::Instance().ClearRecords();
    // 0.25 is exact in binary, so widening the float to a double leaves it equal to the expected
    // value.
    helper->FA_LogEvent("f", "ratio", 0.25f);
    helper->FA_LogEvent("i", "count", 4);
    // An empty key loses the parameter but not the event: it arrives with an empty list.
    helper->FA_LogEvent("k", "", std::string("dropped key"));
    const auto events = Events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].params, std::vector<EventParam>{EventParam::Double("ratio", 0.25)});
    EXPECT_EQ(events[1].params, std::vector<EventParam>{EventParam::Long("count", 4)});
    EXPECT_TRUE(events[2].params.empty());
}

TEST_F(EventLayer, UserPropertiesNeedANameAndAText) {
    MakeAnalyticsReady(*helper);
    platform::analytics::Analytics::Instance().ClearRecords();
    // The first two calls must leave no record, one for its empty name and one for its empty text.
    // The third has both, since the number 12 is turned into the text "12".
    helper->LogSetUserProperty("", "x");
    helper->LogSetUserProperty("best_level", "");
    helper->LogSetUserProperty("best_level", int64_t{12});
    ASSERT_EQ(Records().size(), 1u);
    EXPECT_EQ(Records()[0].name, "best_level");
    EXPECT_EQ(Records()[0].params, std::vector<EventParam>{EventParam::String("value", "12")});
}

TEST_F(EventLayer, ResolversAnswerTheEdgeValues) {
    AppDataMgr& data = AppDataMgr::Instance();
    // `setup` changes shared game data and nothing undoes it between cases, so a later row also
    // sees what earlier rows left behind.
    struct Case {
        const char* name;
        std::function<void()> setup;
        EvtParams id;
        EventParam expected;
    };
    auto noGame = [&] { data.Data_Playing.reset(); };
    // Replaces the whole statistics object, so averages and ratios are worked out with zero wins
    // and have to answer 0 instead of dividing by it.
    auto noWin = [&] { data.Data_User.Statistics = AppDefine::StatisticsData{}; };
    auto bestGrade = [&](int grade) {
        // `grade` is copied because it is a parameter of the outer lambda and is gone by the time
        // the setup runs.
        return [&, grade] { data.Data_User.Statistics.Cnt_Battle_BestGrade.SetNumber(grade); };
    };
    auto push = [](int value) { return [value] { platform::Preferences::SetInt("OPTIONPUSH", value); }; };
    // Without a game, level and move answer -1 while score and streak answer 0, so the two
    // fallbacks must not be mixed up. Grades 0 and 5 lie just outside the named tiers and give
    // "n/a", while 4 is still "platinum". Ids that have no resolver answer with their own name
    // followed by " - N/A".
    const Case cases[] = {
        {"no game: level", noGame, EvtParams::cur_level, EventParam::Long("cur_level", -1)},
        {"no game: move", noGame, EvtParams::cur_move, EventParam::Long("cur_move", -1)},
        {"no game: score", noGame, EvtParams::result_score, EventParam::Long("result_score", 0)},
        {"no game: play key", noGame, EvtParams::play_key, EventParam::String("play_key", "n/a")},
        {"no game: mode", noGame, EvtParams::cur_mode, EventParam::String("cur_mode", "n/a")},
        {"no game: streak", noGame, EvtParams::current_winning_streak,
         EventParam::Long("current_winning_streak", 0)},
        {"no win: shortest time", noWin, EvtParams::shortest_winning_time,
         EventParam::Long("shortest_winning_time", 0)},
        {"no win: average time", noWin, EvtParams::average_winning_time, EventParam::Long("average_winning_time", 0)},
        {"no win: average score", noWin, EvtParams::average_score, EventParam::Long("average_score", 0)},
        {"no win: average cards", noWin, EvtParams::average_cards_left, EventParam::Long("average_cards_left", 0)},
        {"no win: clear ratio", noWin, EvtParams::clear_ratio, EventParam::String("clear_ratio", "0.00 %")},
        {"grade 0", bestGrade(0), EvtParams::best_tier_pvp, EventParam::String("best_tier_pvp", "n/a")},
        {"grade 5", bestGrade(5), EvtParams::best_tier_pvp, EventParam::String("best_tier_pvp", "n/a")},
        {"grade 4", bestGrade(4), EvtParams::best_tier_pvp, EventParam::String("best_tier_pvp", "platinum")},
        {"reminders 1", push(1), EvtParams::notification_flag, EventParam::String("notification_flag", "y")},
        {"reminders 2 is not 1", push(2), EvtParams::notification_flag,
         EventParam::String("notification_flag", "n")},
        {"no group yet", [] {}, EvtParams::ab_group, EventParam::Long("ab_group", -1)},
        {"result_star is the event's own", [] {}, EvtParams::result_star,
         EventParam::String("result_star", "result_star - N/A")},
        {"a marker is no parameter", [] {}, EvtParams::STRING_PARAM_ENDS,
         EventParam::String("STRING_PARAM_ENDS", "STRING_PARAM_ENDS - N/A")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup();
        EXPECT_EQ(helper->GetFireBaseEvt(c.id), c.expected);
    }

    // Created after the loop, so only the call below can supply the expected error.
    LogCapture log;
    // user_id is not handled as a number, so asking for its integer value gives -1 and logs an
    // error.
    EXPECT_EQ(helper->GetEvtIntParamValue(EvtParams::user_id), -1);
    EXPECT_TRUE(log.HasError("GetEvtParamIntValue - user_id is not handled"));
}

}  // namespace
