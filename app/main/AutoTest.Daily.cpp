// The goal "daily": a new player whose configuration opens the daily
// challenge at the first tier (scripts/xvfb-smoke gives the game a copy of
// its assets with that configuration). From an empty data folder: consent,
// the tutorial, level 1 started; then the calendar from the game menu, today
// picked and played on the exact solver's path; the crown flies into today
// and the month's gauge climbs on the daily result; the calendar from the
// result screen shows today crowned and opens the collection; the result
// screen closed, the game menu's level list paged a chapter right and back,
// and the current level started.

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "app/data/AppDataMgr.h"
#include "app/main/AutoTest.h"
#include "app/util/TimeUtil.h"
#include "platform/core/DateTime.h"
#include "platform/core/Format.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "play/InGameMgr.h"
#include "ui/Ctr_GameResultUi.h"
#include "ui/challenge/Ctr_DailyChallengeItemDay.h"
#include "ui/challenge/Ctr_DailyChallengeUi.h"
#include "ui/challenge/Ctr_DailyCollectionUi.h"
#include "ui/challenge/Ctr_DailyResultUi.h"

namespace {

using Lumo::AutoTest;
using platform::DateTime;

// Returns null when there is no game scene, no calendar object or no such component on it. The
// calendar is looked up anew on each call, so no step keeps a pointer from one pass to the next.
Ctr_DailyChallengeUi* Calendar() {
    InGameMgr* game = AutoTest::Game();
    return game && game->UI_PanDailyChallenge ? game->UI_PanDailyChallenge->GetComponent<Ctr_DailyChallengeUi>() : nullptr;
}

// Null under the same conditions as Calendar(); the step that watches the crown treats null as a
// failure, while a result that exists but is hidden means not yet open or already closed.
Ctr_DailyResultUi* DailyResult() {
    InGameMgr* game = AutoTest::Game();
    return game && game->Obj_PanDailyResult ? game->Obj_PanDailyResult->GetComponent<Ctr_DailyResultUi>() : nullptr;
}

// For lists of components. Null entries are skipped, and null comes back when nothing in the list
// is shown, so callers also use the result as a plain yes or no.
template <typename T>
T* FirstShown(const std::vector<T*>& list) {
    for (T* item : list)
        if (item && AutoTest::Shows(&item->gameObject())) return item;
    return nullptr;
}

// For lists of bare objects. A non-template function wins over an equally good template match, so
// these lists land here and skip the gameObject() step.
platform::GameObject* FirstShown(const std::vector<platform::GameObject*>& list) {
    for (platform::GameObject* item : list)
        if (AutoTest::Shows(item)) return item;
    return nullptr;
}

// The calendar's cell of `day` in the month it shows.
const Ctr_DailyChallengeItemDay* CellOf(const std::vector<Ctr_DailyChallengeItemDay*>& cells, int day) {
    // A hidden cell is passed over even when its day number matches; null means no shown cell
    // carries that day.
    for (const Ctr_DailyChallengeItemDay* cell : cells)
        if (cell->NowDay == day && AutoTest::Shows(&cell->gameObject())) return cell;
    return nullptr;
}

// The right-hand number of the gauge labels, 28 to 31. It follows the clock at each call, so
// expected texts such as "0/30" fit whatever month the test runs in.
int DaysThisMonth() {
    const DateTime today = DateTime::Today();
    return DateTime::DaysInMonth(today.Year(), today.Month());
}

float Distance(platform::Vector2 a, platform::Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// What the daily result showed over its frames.
struct Watch {
    // Tells a screen that has not opened yet from one that has closed again: both are hidden, but
    // only the second has this set.
    bool seen = false;
    float crownAlpha = 0;        // the most the crown showed
    float crownScaleMax = 0;     // its swell at the opening
    float crownScaleLast = 0;    // its size when last seen
    // -1 marks "not measured yet", which lets the first full-alpha frame be recorded once and
    // later frames leave it alone.
    float startDistance = -1;    // from the crown to today's cell, once fully shown
    float lastDistance = -1;     // the same when last seen
    // Negative until the first reading; after that the first value stays fixed while the last one
    // is overwritten on each pass.
    float gaugeFirst = -1, gaugeLast = -1;
    bool landed = false;         // today's cell showed its crown
    // An empty first text likewise means that no label has been read yet.
    std::string countFirst, countLast;
};

}  // namespace

// Queues the steps in playing order. A step's lambda is called again while it returns false, so
// each one first tests whether its goal is already reached, then acts, and leaves the outcome of a
// tap to a later pass.
LUMO_AUTOTEST_GOAL(daily, "a new player with the daily challenge open: today's deal from the calendar, the crown and gauge, the collection, then the level list") {
    using namespace Lumo;
    autotest::NewPlayerToLevelOne(script);
    autotest::OpenGameMenu(script);

    script.Then("open the calendar from the game menu", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        // Tested before the menu, so that a menu gone because the calendar has opened does not
        // count as a failure.
        if (AutoTest::Shows(game->UI_PanDailyChallenge)) return true;
        if (!AutoTest::Shows(game->Obj_PanGamesPopupUi)) return t.Fail("the game menu closed before the calendar opened");
        const platform::Transform& menu = game->Obj_PanGamesPopupUi->transform();
        const platform::GameObject* daily = AutoTest::ShownButton(menu, "DailyEnable");
        if (!daily) {
            // Both ways out fail; looking for the locked button only makes the message point at
            // the configuration.
            if (AutoTest::ShownButton(menu, "DailyDisable"))
                return t.Fail("the game menu shows the daily challenge locked; is the test configuration loaded?");
            return t.Fail("the game menu shows no daily button");
        }
        // Looked() holds the tap back, and RestartLook() starts that wait afresh, so a further tap
        // cannot follow on the very next pass.
        if (t.Looked()) {
            t.TapWidget(*daily);
            t.RestartLook();
        }
        return false;
    });
    script.Then("see today picked on the calendar and tap Play", [](AutoTest& t) {
        Ctr_DailyChallengeUi* calendar = Calendar();
        if (!calendar) return t.Fail("no calendar");
        // The step before ended with the calendar shown, so finding it hidden here means the tap
        // has worked.
        if (!AutoTest::Shows(&calendar->gameObject())) return true;  // Play closes it
        if (!t.Looked(30)) return false;  // the gauge grows at the opening
        const DateTime today = DateTime::Today();
        // Only year, month and day are compared, so a time of day in either value does not matter.
        if (!DateTimeExtension::IsSameYMD(calendar->DateTime_Select, today))
            return t.Fail("the calendar opened on " + platform::Format("{0:yyyy-MM-dd}", calendar->DateTime_Select) +
                          ", not on today " + platform::Format("{0:yyyy-MM-dd}", today));
        const Ctr_DailyChallengeItemDay* cell = CellOf(calendar->Cells(), today.Day());
        if (!cell || !AutoTest::Shows(cell->Obj_OutlineToday) || !AutoTest::Shows(cell->Obj_BgSelect))
            return t.Fail("today's cell shows neither today's outline nor the selection");
        // A crown present this early would also make the later landing check pass without any
        // flight.
        if (AutoTest::Shows(cell->Obj_CrownTodayComplete)) return t.Fail("today shows a crown before it was played");
        const platform::Text* count = FirstShown(calendar->List_lblCollectMonth);
        // Nothing has been cleared from an empty data folder, so a 31-day month must read "0/31".
        const std::string expected = "0/" + std::to_string(DaysThisMonth());
        if (!count || count->text() != expected)
            return t.Fail("the month's gauge reads \"" + (count ? count->text() : std::string()) + "\", not " + expected);
        const platform::GameObject* play = FirstShown(calendar->List_ObjBtnPlay);
        if (!play) return t.Fail("today shows no Play button");
        t.Note("the calendar shows today " + platform::Format("{0:yyyy-MM-dd}", today) + " picked, gauge " + count->text() +
               "; tapping Play");
        t.TapWidget(*play);
        t.RestartLook();
        return false;
    });
    script.Then("see today's deal in play", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        const auto& playing = AppDataMgr::Instance().Data_Playing;
        // Waits until the board holds as many cards as the saved deal has slots; before that the
        // deal is not fully laid out and the solver's path should not start.
        if (game->NowGameState() != InGameMgr::GameState::PLAYING || !playing || game->listPlayCards.empty() ||
            game->listPlayCards.size() != playing->slots.size())
            return false;
        // Level 1 was in play before the calendar opened, so a full board alone does not prove
        // that the daily deal has arrived.
        if (game->NowGameMode != AppDefine::GameMode::DailyChallenge) return false;
        // The mode is already daily at this point, so a wrong date will not correct itself by
        // waiting and fails at once.
        if (!DateTimeExtension::IsSameYMD(playing->NowDailyChallengeDate, DateTime::Today()))
            return t.Fail("the daily deal in play is of " +
                          platform::Format("{0:yyyy-MM-dd}", playing->NowDailyChallengeDate) + ", not today");
        t.Note("today's deal is in play with " + std::to_string(game->listPlayCards.size()) + " cards on the board");
        return true;
    });
    autotest::PlayPath(script, 1.0f);

    // Shared with the lambda, so the readings last from pass to pass and beyond the end of this
    // function.
    auto watch = std::make_shared<Watch>();
    script.Then("watch the crown fly into today and the month's gauge climb", [watch](AutoTest& t) {
        Ctr_DailyResultUi* result = DailyResult();
        if (!result) return t.Fail("no daily result screen");
        Watch& w = *watch;
        // While the screen is hidden there are two cases: not opened yet, which waits, or closed
        // after being seen, which judges the collected readings.
        if (!AutoTest::Shows(&result->gameObject())) {
            if (!w.seen) {
                InGameMgr* game = AutoTest::Game();
                // Fails straight away if the normal result screen is up first, rather than waiting
                // for a daily result that was passed over.
                if (auto* screen = dynamic_cast<Ctr_GameResultUi*>(game->UI_GameResult);
                    screen && AutoTest::Shows(&screen->gameObject()))
                    return t.Fail("the result screen came without the daily result");
                return false;
            }
            // It has closed: judge what it showed.
            const int days = DaysThisMonth();
            const std::string count = "1/" + std::to_string(days);
            if (w.crownAlpha < 0.99f) return t.Fail("the crown never showed fully");
            // One sampled frame above normal size is enough to prove the swell.
            if (w.crownScaleMax <= 1.0f) return t.Fail("the crown did not swell as it appeared");
            // The crown must cover at least four fifths of its way: from 500 px it may be last
            // seen at most 100 px off. The margin allows for the last sampled frame falling just
            // before the landing. A start still at -1, never measured, fails too.
            if (w.startDistance <= 0 || w.lastDistance > 0.2f * w.startDistance)
                return t.Fail("the crown stopped " + std::to_string(w.lastDistance) + " px from today's cell (it started " +
                              std::to_string(w.startDistance) + " px away)");
            // Only an upper limit, with 0.05 to spare; a smaller crown passes.
            if (w.crownScaleLast > Ctr_DailyResultUi::kCrownScale + 0.05f)
                return t.Fail("the crown landed at size " + std::to_string(w.crownScaleLast));
            if (!w.landed) return t.Fail("today's cell never showed its crown");
            // The gauge must rise and must match the screen's own formulas for one clear within
            // 0.01 at both ends. A start below 0 is taken as 0. If the slider was never read, both
            // values are -1 and the first test fails.
            if (!(w.gaugeLast > w.gaugeFirst) ||
                std::abs(w.gaugeLast - Ctr_DailyResultUi::GaugeEnd(1, days)) > 0.01f ||
                std::abs(w.gaugeFirst - std::max(0.0f, Ctr_DailyResultUi::GaugeStart(1, days))) > 0.01f)
                return t.Fail("the gauge went from " + std::to_string(w.gaugeFirst) + " to " + std::to_string(w.gaugeLast));
            // In a 30-day month the label must go from "0/30" to "1/30".
            if (w.countFirst != "0/" + std::to_string(days) || w.countLast != count)
                return t.Fail("the gauge's label went from \"" + w.countFirst + "\" to \"" + w.countLast + "\"");
            t.Note("the crown flew " + std::to_string(static_cast<int>(w.startDistance)) + " px into today; the gauge rose from " +
                   std::to_string(w.gaugeFirst) + " to " + std::to_string(w.gaugeLast) + ", \"" + w.countFirst + "\" to \"" +
                   w.countLast + "\"");
            return true;
        }
        const std::vector<Ctr_DailyChallengeItemDay*> cells = result->Cells();
        if (cells.empty()) return false;  // made as the screen starts
        // Set only once the cells exist, so a screen hidden before it was filled is not judged on
        // empty readings.
        w.seen = true;
        const Ctr_DailyChallengeItemDay* cell = CellOf(cells, DateTime::Today().Day());
        if (!cell) return t.Fail("the daily result's calendar has no cell for today");
        if (AutoTest::Shows(cell->Obj_CrownOtherComplete)) return t.Fail("today's cell shows another day's crown");
        // Stays set once true, so the crown need not be visible on the last frame.
        if (AutoTest::Shows(cell->Obj_CrownTodayComplete)) w.landed = true;
        // Read only while the crown shows, so the "last" values keep its final visible frame after
        // it disappears.
        if (result->CVG_PanCrown && AutoTest::Shows(&result->CVG_PanCrown->gameObject())) {
            if (!AutoTest::Shows(result->Obj_CrownToday)) return t.Fail("the flying crown is not today's");
            const platform::GameObject& crown = result->CVG_PanCrown->gameObject();
            const float alpha = result->CVG_PanCrown->alpha;
            const float scale = crown.transform().localScale().x;
            // Both centres are taken on the screen, so the distance does not depend on where the
            // crown and the cell sit in the scene tree.
            const float distance = Distance(AutoTest::ScreenCentre(crown), AutoTest::ScreenCentre(cell->gameObject()));
            w.crownAlpha = std::max(w.crownAlpha, alpha);
            w.crownScaleMax = std::max(w.crownScaleMax, scale);
            // Frames of the fade-in are left out; the flight is measured from the first frame at
            // nearly full alpha.
            if (alpha >= 0.99f && w.startDistance < 0) w.startDistance = distance;
            w.crownScaleLast = scale;
            w.lastDistance = distance;
        }
        if (result->Slider_Collect) {
            // Keeps the first value only; once it is 0 or more, this line no longer writes.
            if (w.gaugeFirst < 0) w.gaugeFirst = result->Slider_Collect->value();
            w.gaugeLast = result->Slider_Collect->value();
        }
        if (result->lbl_Collect) {
            if (w.countFirst.empty()) w.countFirst = result->lbl_Collect->text();
            w.countLast = result->lbl_Collect->text();
        }
        // The step cannot finish while the screen is open; the verdict falls in the hidden branch
        // above.
        return false;
    });

    // The search is limited to the daily button group and gives null until that group is shown, so
    // a "List" button elsewhere on the result screen is not taken.
    autotest::TapResultButton(script, "the daily list button", [](InGameMgr& game) -> const platform::GameObject* {
        auto* result = dynamic_cast<Ctr_GameResultUi*>(game.UI_GameResult);
        if (!result || !AutoTest::Shows(result->Obj_DailyBtns)) return nullptr;
        return AutoTest::ShownButton(result->Obj_DailyBtns->transform(), "List");
    });
    script.Then("see today crowned on the calendar and open the collection", [](AutoTest& t) {
        Ctr_DailyChallengeUi* calendar = Calendar();
        auto* collection = platform::FindObjectOfType<Ctr_DailyCollectionUi>();
        // Checked before the calendar, since an open collection ends the step whatever the
        // calendar shows.
        if (collection) return true;
        if (!calendar || !AutoTest::Shows(&calendar->gameObject())) return false;
        if (!t.Looked(30)) return false;
        const Ctr_DailyChallengeItemDay* cell = CellOf(calendar->Cells(), DateTime::Today().Day());
        // The flying crown belonged to the result screen; this checks that the calendar itself now
        // counts the day as cleared.
        if (!cell || !AutoTest::Shows(cell->Obj_CrownTodayComplete)) return t.Fail("today's cell shows no crown after its clear");
        // The cleared deal is still the game on the board behind the result
        // screen: today reads as the day in play, with neither Play nor Replay.
        if (!FirstShown(calendar->List_ObjPlaying) || FirstShown(calendar->List_ObjBtnPlay) ||
            FirstShown(calendar->List_ObjBtnRePlay))
            return t.Fail("today, just cleared behind the result screen, does not read as the day in play");
        const platform::Text* count = FirstShown(calendar->List_lblCollectMonth);
        const std::string expected = "1/" + std::to_string(DaysThisMonth());
        if (!count || count->text() != expected)
            return t.Fail("the month's gauge reads \"" + (count ? count->text() : std::string()) + "\", not " + expected);
        const platform::GameObject* button = AutoTest::ShownButton(calendar->transform(), "Collection");
        if (!button) return t.Fail("the calendar shows no collection button");
        t.Note("today is crowned on the calendar as the day in play, gauge " + count->text() + "; opening the collection");
        t.TapWidget(*button);
        t.RestartLook();
        return false;
    });
    script.Then("see this month in the collection and close it", [](AutoTest& t) {
        auto* collection = platform::FindObjectOfType<Ctr_DailyCollectionUi>();
        // The step before ended with the collection found, so its absence now can only mean it was
        // closed.
        if (!collection) return true;  // closed
        if (!t.Looked(30)) return false;  // the list scrolls to the month
        const DateTime today = DateTime::Today();
        if (collection->Select_Year != today.Year() || collection->Select_Month != today.Month())
            return t.Fail("the collection opened on " + std::to_string(collection->Select_Year) + "-" +
                          std::to_string(collection->Select_Month) + ", not this month");
        // One clear is below the bronze mark, so the "no trophy" sign must show and the bronze one
        // must not.
        if (!FirstShown(collection->List_ObjNoTrophy) || FirstShown(collection->List_ObjBronzeTrophy))
            return t.Fail("one clear shows a trophy in the collection");
        const platform::LocalizedText* now = FirstShown(collection->List_LZPNowCollect);
        const platform::LocalizedText* left = FirstShown(collection->List_LZPLeftCollect);
        const std::string nowText = now ? now->Resolve() : std::string();
        const std::string leftText = left ? left->Resolve() : std::string();
        // Only the digit is looked for, so the wording around it may change freely.
        if (nowText.find('1') == std::string::npos) return t.Fail("the collection reads \"" + nowText + "\" for one clear");
        // Bronze takes ten clears: with one done, nine are left, and the text must contain a 9.
        if (leftText.find('9') == std::string::npos)
            return t.Fail("the collection reads \"" + leftText + "\" for nine clears to bronze");
        const platform::GameObject* close = AutoTest::ShownButton(collection->transform(), "Close");
        if (!close) return t.Fail("the collection shows no close button");
        t.Note("the collection reads \"" + nowText + "\" and \"" + leftText + "\"; closing it");
        t.TapWidget(*close);
        t.RestartLook();
        return false;
    });
    // The calendar was opened over the result screen and is closed first, so that the result's own
    // close button can be tapped next.
    script.Then("close the calendar", [](AutoTest& t) {
        Ctr_DailyChallengeUi* calendar = Calendar();
        if (!AutoTest::Shows(&calendar->gameObject())) return true;
        if (!t.Looked()) return false;
        const platform::GameObject* close = AutoTest::ShownButton(calendar->transform(), "Close");
        if (!close) return t.Fail("the calendar shows no close button");
        t.TapWidget(*close);
        t.RestartLook();
        return false;
    });
    autotest::TapResultButton(script, "the close button", [](InGameMgr& game) -> const platform::GameObject* {
        auto* result = dynamic_cast<Ctr_GameResultUi*>(game.UI_GameResult);
        return result ? result->Obj_CloseBtn : nullptr;
    });
    autotest::OpenGameMenu(script);
    // Level 1 was started at the beginning but not played out, as the daily deal came in between,
    // so it is still the level to start here.
    autotest::PageLevelsAndStartCurrent(script, 1);
}
