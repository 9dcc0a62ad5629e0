// The goal "survival": a new player whose configuration opens Survival at
// the first tier plays the tutorial, follows the result's notice that
// Survival is open into the battle lobby, waits until the lobby's entries
// light up (the season clock has heard the weekly board), taps Survival,
// waits in the room, sees the start notice and one HP gauge per
// participant, draws a few stock cards and then lets the drain take its hit
// points, and reads the rank on the battle result screen. All through the
// game it reads the HUD as a person does: the five gauges around its own,
// ranked by their bars, and one drop-out toast per participant out, all
// inside the window in either shape.
//
// Run as one of several players of one match (scripts/survival-match), it
// takes from its environment what the players agreed on:
//   LUMO_AUTOTEST_MEET_FILE  a file that comes to hold the unix second at
//                          which to tap Survival, once every player is in
//                          the lobby (so all join one room); absent: at once;
//   LUMO_AUTOTEST_DRAWS    stock cards to draw at the start (0 by default), so
//                          the players' hit points differ;
//   LUMO_AUTOTEST_ROOM     "1": the match must be a room of people (a game
//                          against AI actors alone fails the run).
// Progress lines start with "survival:" and carry the player's battle id;
// one "out toast" line per toast seen; the last one is "survival: rank R of
// N" as the result screen shows it, with the count of toasts.
//
// Its held variant "survivalplay" stops once the board is dealt.

#include <cmath>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/main/AutoTest.h"
#include "app/util/GameUtils.h"
#include "battle/MatchManager.h"
#include "battle/SurvivalInfo.h"
#include "battle/SurvivalMode.h"
#include "platform/core/Clock.h"
#include "platform/input/Screen.h"
#include "platform/render/SdlRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/DrawPass.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"
#include "app/ui/Ctr_ModeOpenUI.h"
#include "ui/Ctr_GameMainUi.h"
#include "ui/Ctr_GameResultUi.h"
#include "ui/battle/Ctr_BattleResultUi.h"
#include "ui/battle/Ctr_BattleUI.h"
#include "ui/battle/Ctr_SurvivalProgressUI.h"
#include "ui/battle/Ctr_SurvivalStartNotice.h"
#include "ui/battle/ItemOutPlayer.h"
#include "ui/battle/SurvivalHPGaugeUI.h"

namespace {

using Lumo::AutoTest;
using GameState = InGameMgr::GameState;

// Frames of a step that waits on the other players and the server.
constexpr int kRoomFrames = 60 * 60;
// Frames of the whole game, from the first card to the result screen.
constexpr int kGameFrames = 150 * 60;

long EnvNumber(const char* name, long fallback) {
    const char* text = std::getenv(name);
    if (!text || !*text) return fallback;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    return end && *end == '\0' ? value : fallback;
}

SurvivalMode* Mode() {
    MatchManager* manager = MatchManager::InstanceOrNull();
    return manager ? dynamic_cast<SurvivalMode*>(manager->survivalMode) : nullptr;
}

Ctr_GameMainUi* Hud(InGameMgr& game) { return dynamic_cast<Ctr_GameMainUi*>(game.Ui_MainMenu); }
Ctr_BattleUI* Lobby(InGameMgr& game) { return dynamic_cast<Ctr_BattleUI*>(game.UI_BattlePopup); }
Ctr_SurvivalProgressUI* SurvivalHud(InGameMgr& game) {
    return dynamic_cast<Ctr_SurvivalProgressUI*>(game.uiSurvivalProgress);
}

// The first shown object with a button in `object`'s subtree.
const platform::GameObject* ShownButtonIn(const platform::GameObject& object) {
    if (!object.activeInHierarchy()) return nullptr;
    if (object.GetComponent<platform::Button>()) return &object;
    for (int i = 0; i < object.transform().childCount(); ++i)
        if (const platform::GameObject* found = ShownButtonIn(object.transform().GetChild(i).gameObject()))
            return found;
    return nullptr;
}

// A widget's rectangle in screen points (under an overlay canvas its world
// corners are screen points).
platform::Rect OnScreen(const platform::GameObject& widget) {
    auto* rect = widget.GetComponent<platform::RectTransform>();
    if (!rect) return {};
    platform::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    const float left = std::min(corners[0].x, corners[2].x), bottom = std::min(corners[0].y, corners[2].y);
    return {left, bottom, std::max(corners[0].x, corners[2].x) - left, std::max(corners[0].y, corners[2].y) - bottom};
}

bool InsideWindow(const platform::Rect& r) {
    constexpr float kSlack = 0.5f;  // rounding of the canvas scale
    return r.width > 0 && r.height > 0 && r.x >= -kSlack && r.y >= -kSlack &&
           r.x + r.width <= static_cast<float>(platform::Screen::width()) + kSlack &&
           r.y + r.height <= static_cast<float>(platform::Screen::height()) + kSlack;
}

bool Overlap(const platform::Rect& a, const platform::Rect& b) {
    constexpr float kTouch = 0.5f;  // rows that only touch do not overlap
    return a.x + kTouch < b.x + b.width && b.x + kTouch < a.x + a.width && a.y + kTouch < b.y + b.height &&
           b.y + kTouch < a.y + a.height;
}

std::string Describe(const platform::Rect& r) {
    return "(" + std::to_string(static_cast<int>(r.x)) + ", " + std::to_string(static_cast<int>(r.y)) + ") " +
           std::to_string(static_cast<int>(r.width)) + "x" + std::to_string(static_cast<int>(r.height));
}

// The number a label shows in its colour tag ("Remaining : <color='#ffe100'>6</color>"); -1 when none.
int TaggedNumber(const std::string& text) {
    const size_t at = text.find("'>");
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 2);
}

// The Survival HUD read frame by frame as a person reads it: which gauges
// show, their rank numbers and bars, the toasts that pop up for those who
// drop out, and where all of it lies in the window.
class HudReader {
public:
    // Frames the bars may stay out of rank order: a hit-point change heard
    // from the server shows on its bar before the next sort.
    static constexpr int kUnsortedFrames = 30;

    // Frames between two readings of the gauges off the picture.
    static constexpr int kPictureEvery = 90;

    int toasts = 0;
    int framesRead = 0;
    int picturesRead = 0;
    int emptyBarsSeen = 0;  // bars drawn empty: participants out

    // What is wrong with the HUD this frame, or "" when it reads right.
    std::string Read(const Ctr_SurvivalProgressUI& hud, int participants, const std::string& who, const AutoTest& t) {
        ++framesRead;
        // The layout pass the draw would run: what was shown or moved this frame stands where it is drawn.
        platform::Canvas::ForceUpdateCanvases();
        std::string wrong = ReadGauges(hud, participants);
        if (wrong.empty() && framesRead % kPictureEvery == 1) wrong = ReadPicture(hud, participants);
        if (wrong.empty()) wrong = ReadToasts(hud, who, t);
        if (!wrong.empty()) return wrong;
        // Every drop-out of another participant has had its toast, and only one.
        const int remaining = hud.txtRemainPlayers ? TaggedNumber(hud.txtRemainPlayers->text()) : -1;
        if (remaining < 1 || remaining > participants)
            return "the HUD shows " + std::to_string(remaining) + " remaining of " + std::to_string(participants);
        if (toasts != participants - remaining)
            return std::to_string(toasts) + " drop-out toasts while the HUD shows " + std::to_string(remaining) +
                   " of " + std::to_string(participants) + " remaining";
        return {};
    }

private:
    struct Toast {
        std::string text;
        float height = 0;
        float alpha = 0;
    };

    std::string ReadGauges(const Ctr_SurvivalProgressUI& hud, int participants) {
        if (!hud.pivotGauge) return "the HUD has no gauges";
        std::vector<const SurvivalHPGaugeUI*> shown;
        for (int i = 0; i < hud.pivotGauge->childCount(); ++i) {
            const platform::GameObject& row = hud.pivotGauge->GetChild(i).gameObject();
            if (const auto* gauge = row.GetComponent<SurvivalHPGaugeUI>(); gauge && row.activeInHierarchy())
                shown.push_back(gauge);
        }
        const int window = std::min(participants, Ctr_SurvivalProgressUI::WINDOW);
        if (static_cast<int>(shown.size()) != window)
            return "the HUD shows " + std::to_string(shown.size()) + " gauges of " + std::to_string(participants);
        int mine = 0, first = 0;
        bool sorted = true;
        float above = 2;
        for (size_t i = 0; i < shown.size(); ++i) {
            const SurvivalHPGaugeUI& gauge = *shown[i];
            const int rank = gauge.txtRank ? std::atoi(gauge.txtRank->text().c_str()) : 0;
            if (i == 0) first = rank;
            if (rank != first + static_cast<int>(i))
                return "the gauges show ranks out of order: " + std::to_string(rank) + " in row " + std::to_string(i + 1);
            const bool leaderGreen = gauge.txtRank->color().g > 0.9f && gauge.txtRank->color().b < 0.1f;
            if (leaderGreen != (rank == 1)) return "rank " + std::to_string(rank) + " in the leader's colour or not";
            if (AutoTest::Shows(gauge.Obj_MyRank)) {
                if (mine) return "two gauges are marked as the player's";
                mine = rank;
            }
            const platform::Image* bar = AutoTest::Shows(gauge.Obj_MyRank) ? gauge.imgMyGauge : gauge.imgOtherGauge;
            if (!bar || !AutoTest::Shows(&bar->gameObject())) return "gauge " + std::to_string(rank) + " shows no bar";
            sorted = sorted && bar->fillAmount() <= above + 1e-4f;
            above = bar->fillAmount();
            const platform::Rect place = OnScreen(gauge.gameObject());
            if (!InsideWindow(place))
                return "gauge " + std::to_string(rank) + " lies outside the window: " + Describe(place);
        }
        if (!mine) return "the player's own gauge is not among those shown";
        // Five ranks around the player's own, shifted to stay within 1..participants.
        const int lo = std::clamp(mine - 2, 1, std::max(1, participants - window + 1));
        if (first != lo)
            return "with the player at rank " + std::to_string(mine) + " the HUD shows ranks from " + std::to_string(first);
        unsortedFrames_ = sorted ? 0 : unsortedFrames_ + 1;
        if (unsortedFrames_ > kUnsortedFrames) return "the gauges' bars stay out of rank order";
        gaugeRects_.clear();
        for (const SurvivalHPGaugeUI* gauge : shown) gaugeRects_.push_back(OnScreen(gauge->gameObject()));
        return {};
    }

    // The gauges as drawn: the window's canvases drawn again in software and
    // each shown bar read along its middle. A bar is drawn as far as its
    // hit points reach (the own big gauge too), and those out, ranked last,
    // are drawn empty.
    std::string ReadPicture(const Ctr_SurvivalProgressUI& hud, int participants) {
        const int w = platform::Screen::width(), h = platform::Screen::height();
        if (!picture_ || picture_->width() != w || picture_->height() != h)
            picture_ = platform::render::SdlRenderer::CreateOffscreen(w, h);
        if (!picture_) return "no picture to read the gauges from";
        platform::DrawPass(*picture_).DrawFrame();
        ++picturesRead;
        const int remaining = hud.txtRemainPlayers ? TaggedNumber(hud.txtRemainPlayers->text()) : participants;
        for (const SurvivalHPGaugeUI* gauge : hud.listHPGauges) {
            if (!gauge->gameObject().activeInHierarchy()) continue;
            const platform::Image* bar = gauge->mine ? gauge->imgMyGauge : gauge->imgOtherGauge;
            if (!bar) continue;
            const float drawn = DrawnShare(*bar);
            const std::string rank = gauge->txtRank ? gauge->txtRank->text() : "?";
            if (std::abs(drawn - bar->fillAmount()) > 0.08f)
                return "gauge " + rank + " is drawn " + std::to_string(static_cast<int>(drawn * 100)) + " % long for " +
                       std::to_string(static_cast<int>(bar->fillAmount() * 100)) + " % of its hit points";
            if (gauge->rank > remaining) {
                if (drawn > 0.02f) return "gauge " + rank + " of a participant out is drawn " +
                                          std::to_string(static_cast<int>(drawn * 100)) + " % long";
                ++emptyBarsSeen;
            }
        }
        if (hud.imgMyGauge && std::abs(DrawnShare(*hud.imgMyGauge) - hud.imgMyGauge->fillAmount()) > 0.08f)
            return "the own big gauge is drawn " + std::to_string(static_cast<int>(DrawnShare(*hud.imgMyGauge) * 100)) +
                   " % long for " + std::to_string(static_cast<int>(hud.imgMyGauge->fillAmount() * 100)) + " %";
        return {};
    }

    // The share of a bar's length drawn in its colour, along its middle.
    float DrawnShare(const platform::Image& bar) const {
        const platform::Rect place = OnScreen(bar.gameObject());
        const platform::Color want = bar.color();
        const int row = picture_->height() - 1 - static_cast<int>(place.y + place.height / 2);
        constexpr int kSamples = 40;
        int lit = 0;
        for (int i = 0; i < kSamples; ++i) {
            const int x = static_cast<int>(place.x + place.width * (i + 0.5f) / kSamples);
            const platform::render::Color32 got = picture_->ReadPixel(x, row);
            lit += std::abs(got.r - want.r * 255) < 14 && std::abs(got.g - want.g * 255) < 14 &&
                   std::abs(got.b - want.b * 255) < 14;
        }
        return static_cast<float>(lit) / kSamples;
    }

    std::string ReadToasts(const Ctr_SurvivalProgressUI& hud, const std::string& who, const AutoTest& t) {
        std::map<const ItemOutPlayer*, Toast> now;
        for (int i = 0; hud.pivotOutPlayer && i < hud.pivotOutPlayer->childCount(); ++i) {
            const platform::GameObject& row = hud.pivotOutPlayer->GetChild(i).gameObject();
            const auto* item = row.GetComponent<ItemOutPlayer>();
            if (!item || !row.activeInHierarchy() || !item->txtName) continue;
            Toast seen{item->txtName->text(), item->rectTransform ? item->rectTransform->sizeDelta().y : 0,
                       item->cavGroup ? item->cavGroup->alpha : 1};
            // A toast (re)starts: new under the pivot, another name, or grown
            // back from nothing and shown at full strength again.
            const auto was = last_.find(item);
            const bool fresh = was == last_.end() || was->second.text != seen.text ||
                               seen.height + 0.01f < was->second.height || seen.alpha > was->second.alpha + 0.01f;
            if (fresh) {
                ++toasts;
                t.Note(who + " out toast: " + seen.text);
                if (++told_[seen.text] > 1) return "the drop-out \"" + seen.text + "\" was told twice";
            }
            if (seen.height >= ItemOutPlayer::HEIGHT - 0.5f && seen.alpha > 0) {
                const platform::Rect place = OnScreen(row);
                if (!InsideWindow(place)) return "the toast \"" + seen.text + "\" lies outside the window: " + Describe(place);
                for (const platform::Rect& gauge : gaugeRects_)
                    if (Overlap(place, gauge))
                        return "the toast \"" + seen.text + "\" " + Describe(place) + " covers a gauge " + Describe(gauge);
            }
            now.emplace(item, std::move(seen));
        }
        last_ = std::move(now);
        return {};
    }

    std::unique_ptr<platform::render::SdlRenderer> picture_;
    std::map<const ItemOutPlayer*, Toast> last_;
    std::map<std::string, int> told_;
    std::vector<platform::Rect> gaugeRects_;
    int unsortedFrames_ = 0;
};

// What the player's run shares with the steps.
struct Run {
    std::string who;  // "survival: <battle id>" for the progress lines
    int participants = 0;
    int drawsLeft = 0;
    bool owner = false;
    bool tookOver = false;
    HudReader hud;
};

std::string Who() {
    SurvivalMode* mode = Mode();
    return "survival: " + (mode ? mode->BattleUID() : GameUtils::GetBattleUUID());
}

// The moment the players agreed on, once the file the harness writes holds
// it (unix seconds); 0 while it does not.
long MeetAt(const std::string& file) {
    std::ifstream in(file);
    long at = 0;
    return in >> at ? at : 0;
}

// The rank on the result screen's picture ("img_battle_result_num_{rank}"), 0 when none shows.
int ShownRank(InGameMgr& game) {
    auto* result = game.UI_BattleResult ? game.UI_BattleResult->GetComponent<Ctr_BattleResultUi>() : nullptr;
    if (!result || !AutoTest::Shows(&result->gameObject())) return 0;
    for (const platform::Image* image : {result->Img_Win, result->Img_Lose}) {
        if (!image || !AutoTest::Shows(&image->gameObject()) || !image->sprite()) continue;
        const std::string& name = image->sprite()->name;
        const std::string prefix = "img_battle_result_num_";
        if (name.rfind(prefix, 0) == 0) return std::atoi(name.c_str() + prefix.size());
    }
    return 0;
}

// From an empty data folder to the Survival board dealt with one gauge per
// participant: consent, the tutorial, the lobby, Survival tapped at the
// agreed time, the room's wait and the start notice.
void ToTheSurvivalBoard(AutoTest::Script& script, std::shared_ptr<Run> run, const std::string& meetFile,
                        bool mustBeRoom) {
    Lumo::autotest::AgreeOnConsent(script);
    Lumo::autotest::WaitForGameScene(script);
    Lumo::autotest::PlayTutorial(script);

    script.Then("follow the notice that Survival is open into the lobby", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        auto* result = game ? dynamic_cast<Ctr_GameResultUi*>(game->UI_GameResult) : nullptr;
        if (!result) return false;
        if (game && Lobby(*game) && AutoTest::Shows(&Lobby(*game)->gameObject())) return true;
        Ctr_ModeOpenUI* notice = result->Ctr_ModeOpen;
        if (notice && AutoTest::Shows(notice->Obj_BattleOpen) && AutoTest::Shows(notice->Obj_TxtBattleSurvival)) {
            const platform::GameObject* go = AutoTest::ShownButton(notice->Obj_BattleOpen->transform(), "Go");
            if (!go || !t.Looked()) return false;
            t.Note("the result says Survival is open; tapping its go button");
            t.TapWidget(*go);
            t.RestartLook();
            return false;
        }
        // The phases ended without the notice: Survival is not open at this tier.
        if (result->postPhase != Ctr_GameResultUi::E_PostProcessPhase::END_OF_PHASE) return false;
        return t.Fail("the tutorial's result said nothing of Survival");
    });

    script.Then("open the battle lobby with the HUD's battle button", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        Ctr_GameMainUi* hud = game ? Hud(*game) : nullptr;
        if (!hud || !Lobby(*game)) return false;
        if (AutoTest::Shows(&Lobby(*game)->gameObject())) return true;
        if (!t.Looked()) return false;
        for (const platform::GameObject* slot : hud->Obj_BattleButton)
            if (const platform::GameObject* button = slot ? ShownButtonIn(*slot) : nullptr) {
                t.Note("tapping the battle button");
                t.TapWidget(*button);
                t.RestartLook();
                return false;
            }
        return false;
    });

    script.Then("wait for the lobby's Survival entry to light up", [](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        Ctr_BattleUI* lobby = game ? Lobby(*game) : nullptr;
        if (!lobby || !AutoTest::Shows(&lobby->gameObject())) return t.Fail("the battle lobby closed");
        // Lit: the season clock runs (the entry is no longer dimmed) and the mode is open at this tier.
        const bool lit = lobby->cavgrpSurvival && lobby->cavgrpSurvival->alpha == 1.0f;
        const bool open = lobby->txtSurvivalStatus && AutoTest::Shows(&lobby->txtSurvivalStatus->gameObject()) &&
                          !(lobby->Obj_SurvivalLockImg && AutoTest::Shows(lobby->Obj_SurvivalLockImg));
        if (!lit || !open) return false;
        t.Note(Who() + " the lobby's Survival entry is lit: " + lobby->txtSurvivalStatus->text());
        return true;
    }, kRoomFrames);

    script.Then("tap Survival at the agreed time", [meetFile, run](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        Ctr_BattleUI* lobby = game ? Lobby(*game) : nullptr;
        if (!lobby || !lobby->cavgrpSurvival) return t.Fail("no lobby");
        if (!meetFile.empty()) {
            if (t.StepFrames() % 10 != 0) return false;  // a look at the clock now and then
            const long at = MeetAt(meetFile);
            if (at == 0 || platform::Clock::UtcNowUnixMillis() < at * 1000) return false;
        }
        if (!t.Looked()) return false;
        run->who = Who();
        t.Note(run->who + " tapping Survival");
        t.TapWidget(lobby->cavgrpSurvival->gameObject());
        return true;
    }, kRoomFrames);

    script.Then("wait in the room for the start notice", [run](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        auto* notice = game ? dynamic_cast<Ctr_SurvivalStartNotice*>(game->uiSurvivalStartNotice) : nullptr;
        SurvivalMode* mode = Mode();
        if (!notice || !mode || !AutoTest::Shows(&notice->gameObject())) return false;
        // "Total: <color='#4aefe9'>9</color>": the number as shown.
        const std::string text = notice->txtPlayerCount ? notice->txtPlayerCount->text() : std::string();
        const size_t number = text.find("'>");
        run->participants = number == std::string::npos ? 0 : std::atoi(text.c_str() + number + 2);
        const bool versusAI = mode->IsPlayAiMode();
        run->owner = mode->IsOwner();
        const int people = mode->info ? static_cast<int>(mode->info->sync.userInfos.size()) : 0;
        t.Note(run->who + " start notice: " + std::to_string(run->participants) + " participants, " +
               std::to_string(people) + " people, " + (versusAI ? "a game against AI actors" : "room " + mode->info->muid) +
               (run->owner ? ", owner" : ""));
        if (run->participants < 7 || run->participants > 10)
            return t.Fail("the start notice shows " + std::to_string(run->participants) + " participants");
        return true;
    }, kRoomFrames);

    script.Then("see the board dealt and one gauge per participant", [run, mustBeRoom](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        SurvivalMode* mode = Mode();
        if (!game || !mode || game->NowGameState() != GameState::PLAYING) return false;
        Ctr_SurvivalProgressUI* hud = SurvivalHud(*game);
        if (!hud || !AutoTest::Shows(&hud->gameObject())) return t.Fail("the Survival HUD is not up");
        if (static_cast<int>(hud->listHPGauges.size()) != run->participants)
            return t.Fail("the HUD has " + std::to_string(hud->listHPGauges.size()) + " gauges for " +
                          std::to_string(run->participants) + " participants");
        if (game->listPlayCards.empty() || game->listWasteCards.size() != 1) return t.Fail("the board is not dealt");
        if (mustBeRoom && mode->IsPlayAiMode()) return t.Fail("the match fell back to a game against AI actors");
        t.Note(run->who + " playing" + std::string(mode->IsOwner() ? " as the owner" : "") + ", " +
               std::to_string(game->listPlayCards.size()) + " cards on the layout, remaining: " +
               (hud->txtRemainPlayers ? hud->txtRemainPlayers->text() : std::string("?")));
        return true;
    });
}

}  // namespace

LUMO_AUTOTEST_GOAL(survival, "a new player plays a Survival match from the battle lobby to the rank it shows") {
    auto run = std::make_shared<Run>();
    run->drawsLeft = static_cast<int>(EnvNumber("LUMO_AUTOTEST_DRAWS", 0));
    const char* meetEnv = std::getenv("LUMO_AUTOTEST_MEET_FILE");
    ToTheSurvivalBoard(script, run, meetEnv ? meetEnv : "", EnvNumber("LUMO_AUTOTEST_ROOM", 0) == 1);

    // The player draws its cards, then plays on as the drain wins: nothing
    // more is tapped. A member that the server names owner mid-game says so.
    script.Then("play until the game is over and the rank shows", [run](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        SurvivalMode* mode = Mode();
        if (!game || !mode) return false;
        const GameState state = game->NowGameState();
        // The HUD while the player is in the game, also between two deals.
        if (state == GameState::PLAYING || state == GameState::MAKING) {
            const Ctr_SurvivalProgressUI* hud = SurvivalHud(*game);
            if (!hud || !AutoTest::Shows(&hud->gameObject())) return t.Fail("the Survival HUD went away in play");
            const std::string wrong = run->hud.Read(*hud, run->participants, run->who, t);
            if (!wrong.empty()) return t.Fail(wrong);
        }
        if (state == GameState::PLAYING) {
            if (!run->owner && !run->tookOver && mode->IsOwner()) {
                run->tookOver = true;
                t.Note(run->who + " took over as the owner");
            }
            if (run->drawsLeft > 0 && t.Looked(AutoTest::kTapFrames) && !game->listStockCards.empty()) {
                --run->drawsLeft;
                t.TapCard(*game->listStockCards.front());
                t.RestartLook();
            }
            return false;
        }
        const int rank = ShownRank(*game);
        if (rank <= 0) return false;
        t.Note(run->who + " rank " + std::to_string(rank) + " of " + std::to_string(run->participants) + ", " +
               std::to_string(run->hud.toasts) + " out toasts, the HUD read on " +
               std::to_string(run->hud.framesRead) + " frames" + (run->tookOver ? " (owner since the hand-over)" : ""));
        t.Note(run->who + " gauges read off the picture " + std::to_string(run->hud.picturesRead) + " times, " +
               std::to_string(run->hud.emptyBarsSeen) + " empty bars of those out seen");
        if (run->hud.picturesRead == 0) return t.Fail("the gauges were never read off the picture");
        if (rank > run->participants) return t.Fail("a rank below the last place");
        return true;
    }, kGameFrames);
}

// The goal above up to its board dealt, alone on the server: the room's
// wait runs out and the game is against AI actors. With --hold the game then
// goes on untouched, the drain taking the player's hit points
// (scripts/idle-cpu).
LUMO_AUTOTEST_GOAL(survivalplay, "the goal survival up to its board dealt, the player then resting as the drain runs") {
    auto run = std::make_shared<Run>();
    ToTheSurvivalBoard(script, run, "", false);
    script.Then("rest on the board", [run](AutoTest& t) { return t.Pass(run->who + " in play"); });
}
