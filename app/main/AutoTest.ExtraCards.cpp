// The goal "extracards": a new player, from an empty data folder, past the
// tutorial into level 1, takes a played card back with the HUD's undo button
// and a drawn card back with Space, asks for a hint and watches the ghost fly
// to the waste, draws the stock dry, takes five extra cards from the button
// that comes and plays their wild card, then draws those dry too and takes
// five more from the offer panel a tap on a card that does not fit opens.
// Every step checks what the screen shows: the cards on their piles and at
// their places, the waste's top card, the HUD's undo counter and score.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/data/AppDataMgr.h"
#include "app/main/AutoTest.h"
#include "platform/input/BoxCollider2D.h"
#include "platform/input/Camera.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/Text.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"
#include "ui/Ctr_AddExtraCardBtn.h"
#include "ui/Ctr_AddExtraCardUi.h"
#include "ui/Ctr_GameMainUi.h"
#include "ui/Ctr_GameResultUi.h"

namespace {

using Lumo::AutoTest;
using GameState = InGameMgr::GameState;
using platform::Vector2;

// A step that waits this long for what it expects fails naming what is off.
constexpr int kSettleFrames = 240;

// State the steps share. Each step's lambda holds the same shared_ptr, so what one step writes
// here the next can check. The flag tapped is the handshake: Remember raises it just before a tap,
// and it is lowered once the result of that tap has been seen.
struct Seen {
    // Filled from all three piles before the first move and extended after each batch of extra
    // cards, so the second batch is also measured against the first.
    std::set<int> dealt;      // ids of the deal's cards, as first laid out
    // Points at a card the game holds. Steps compare it by address with the entries of the piles.
    const CardCtr* card = nullptr;  // the card the step moved
    const CardCtr* wasteBefore = nullptr;
    Vector2 place{};          // where the card showed before it moved
    bool frontBefore = false;
    // Tells a play from a draw in the step that may tap either.
    bool fromLayout = false;
    std::string undoBefore, scoreBefore;
    // The far negative start makes the first TapDue true: at frame 0 the difference is 0 - (-1000)
    // = 1000, well over the 8 frames of a draw.
    int tapAt = -1000;        // step frame of the last tap
    bool tapped = false;
    // Below zero means the undo has not been asked for yet, so an undo step knows whether to act
    // or to wait.
    int undoAt = -1;          // step frame of the undo
    bool hintAsked = false;
    // The hint ghost's flight.
    bool ghostSeen = false, ghostGone = false;
    Vector2 ghostFrom{};
    // Starts out huge so that the first std::min replaces it with a measured distance.
    float ghostNearest = 1e9f, ghostFirstDistance = 0;
    int ghostFrames = 0;
    const CardCtr* hinted = nullptr;
    bool hintFaceDown = false;
    std::vector<const CardCtr*> extras;
};

// Gives each type a block of 13 ids, so numbers 1 to 13 of different types cannot collide. Type 2
// with number 5 gives 2 * 13 + 5 - 1 = 30. The card must have its data.
int CardId(const CardCtr& card) { return static_cast<int>(card.data->type) * 13 + card.data->number - 1; }

// An empty pile counts as resting, so a dry stock does not hold up the steps that wait for the
// board.
bool Resting(const std::vector<CardCtr*>& pile) {
    for (const CardCtr* card : pile)
        if (card->IsTweening()) return false;
    return true;
}

// Piles at rest are not enough: the game must also be in PLAYING, so steps that wait on this do
// not tap in any other game state.
bool AtRest(const InGameMgr& game) {
    return game.NowGameState() == GameState::PLAYING && Resting(game.listPlayCards) && Resting(game.listStockCards) &&
           Resting(game.listWasteCards);
}

// The front of the list is the top of the pile, for the waste and the stock alike. An empty pile
// gives null, which callers use as their test for a dry stock.
const CardCtr* WasteTop(const InGameMgr& game) { return game.listWasteCards.empty() ? nullptr : game.listWasteCards.front(); }
const CardCtr* StockTop(const InGameMgr& game) { return game.listStockCards.empty() ? nullptr : game.listStockCards.front(); }

// Compares addresses, so another card with the same type and number does not count as this one.
bool Contains(const std::vector<CardCtr*>& pile, const CardCtr* card) {
    for (const CardCtr* c : pile)
        if (c == card) return true;
    return false;
}

float Distance(Vector2 a, Vector2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Null when the screen's main menu is missing or is of another class.
Ctr_GameMainUi* Hud(InGameMgr& game) { return dynamic_cast<Ctr_GameMainUi*>(game.Ui_MainMenu); }

// The HUD keeps lists of objects for one button, of which the shown one is wanted. Null means none
// shows, which is how the steps tell an active undo button from a greyed one.
const platform::GameObject* ShownOf(const std::vector<platform::GameObject*>& list) {
    for (const platform::GameObject* object : list)
        if (AutoTest::Shows(object)) return object;
    return nullptr;
}

// Returns an empty string when there is no HUD or no active counter, so a comparison with an
// expected number simply fails.
std::string UndoCountText(InGameMgr& game) {
    Ctr_GameMainUi* hud = Hud(game);
    if (!hud) return {};
    for (const platform::Text* text : hud->List_TxtUndoCount)
        if (text && text->gameObject().activeInHierarchy()) return text->text();
    return {};
}

// Both tests are needed: a renderer can be enabled under an inactive parent, or disabled on an
// active object.
bool ShowsRenderer(const platform::SpriteRenderer* renderer) {
    return renderer && renderer->enabled() && renderer->gameObject().activeInHierarchy();
}
bool ShowsBack(const CardCtr& card) { return ShowsRenderer(card.rendererCardBack); }
// The back has priority: a wild whose back also shows counts as face down.
bool ShowsWildFace(const CardCtr& card) { return ShowsRenderer(card.rendererCardWild) && !ShowsBack(card); }
// A card without a background renderer counts as opaque.
float Alpha(const CardCtr& card) { return card.rendererBG ? card.rendererBG->color().a : 1.0f; }

// Brings a scene position into the screen coordinates used for cards, so that Distance between the
// two is in pixels. Depth is dropped.
Vector2 WorldOnScreen(const platform::Transform& where) {
    const platform::Vector3 s = platform::Camera::main()->WorldToScreenPoint(where.position());
    return {s.x, s.y};
}

// Writes number, then type: number 12 of type 1 reads "12/1". Null is allowed, so failure messages
// can describe the top of an empty waste.
std::string Describe(const CardCtr* card) {
    if (!card || !card->data) return "none";
    return std::to_string(card->data->number) + "/" + std::to_string(static_cast<int>(card->data->type));
}

// A face-up, uncovered layout card that fits the waste.
const CardCtr* Playable(const InGameMgr& game) {
    // Takes the first match in list order. Null means nothing fits, and callers then turn to the
    // stock or fail.
    for (const CardCtr* card : game.listPlayCards)
        if (game.IsMatchWithWaste(card)) return card;
    return nullptr;
}

// A face-up, uncovered layout card that does not fit the waste.
const CardCtr* Unplayable(const InGameMgr& game) {
    // Face-down and covered cards are ruled out before the match is tested, so what is left fails
    // only because it does not fit the waste.
    for (const CardCtr* card : game.listPlayCards)
        if (card->data && card->data->isFront && !game.IsBlockedByOtherCards(card) && !game.IsMatchWithWaste(card))
            return card;
    return nullptr;
}

// With a tap at frame 40 and a wait of 8, this turns true at frame 48.
bool TapDue(const AutoTest& t, const Seen& s, int frames = AutoTest::kTapFrames) {
    return t.StepFrames() - s.tapAt >= frames;
}
// Frames after a draw before the board is looked at again: the card has left
// the stock by then, and the next tap waits for it to land.
constexpr int kDrawFrames = 8;

// Has to run before the tap: the waste's top, the card's place and the HUD texts are the "before"
// values that the later checks compare with.
void Remember(AutoTest& t, InGameMgr& game, Seen& s, const CardCtr& card) {
    s.card = &card;
    s.wasteBefore = WasteTop(game);
    s.place = AutoTest::CardOnScreen(card);
    s.frontBefore = card.data->isFront;
    s.fromLayout = Contains(game.listPlayCards, &card);
    s.undoBefore = UndoCountText(game);
    s.scoreBefore = AutoTest::HudScoreText();
    s.tapAt = t.StepFrames();
    s.tapped = true;
    // Rearms the undo. If the frame of the first undo stayed here, the step that undoes the draw
    // would take its own undo as already sent and never press Space.
    s.undoAt = -1;
}

// Waits for the remembered card to be back where it showed before its move,
// the waste's top card back, and the HUD's counter one lower.
bool SeeItBack(AutoTest& t, InGameMgr& game, Seen& s, bool onStock, const char* how) {
    const std::vector<CardCtr*>& pile = onStock ? game.listStockCards : game.listPlayCards;
    // On the stock the card must be on top again, while on the layout it is enough that it is in
    // the list, since its place is checked by distance.
    const bool back = onStock ? StockTop(game) == s.card : Contains(pile, s.card);
    // The counter was read before the move. With "3" remembered, the undo must leave "2"; the
    // later undo of the draw starts from "2" and must leave "1".
    const int undos = std::atoi(s.undoBefore.c_str());
    const std::string undoNow = UndoCountText(game);
    const float off = Distance(AutoTest::CardOnScreen(*s.card), s.place);
    // The score is compared only for a card taken back to the layout; for a draw this check is
    // waived.
    const bool scoreBack = onStock || AutoTest::HudScoreText() == s.scoreBefore;
    // Everything has to hold in the same frame. While the card is still flying back or the HUD
    // lags behind, the step just waits. Up to 3 pixels of difference in place are accepted.
    if (back && AtRest(game) && WasteTop(game) == s.wasteBefore && off < 3 && undoNow == std::to_string(undos - 1) &&
        s.card->data->isFront == s.frontBefore && scoreBack) {
        t.Note(std::string("undone with ") + how + ": card " + Describe(s.card) + " is back on the " +
               (onStock ? "stock" : "layout") + ", the waste shows " + Describe(WasteTop(game)) + ", the HUD reads " +
               undoNow + " undos left");
        // The move is settled, so the next step starts with a tap of its own instead of judging
        // this card again.
        s.tapped = false;
        return true;
    }
    // The wait is counted from the undo, not from the start of the step. After 240 frames the
    // failure lists each value beside its earlier one, so the log shows which condition did not
    // hold.
    if (t.StepFrames() - s.undoAt < kSettleFrames) return false;
    return t.Fail(std::string("after the undo with ") + how + ": card " + Describe(s.card) +
                  (back ? " is back on its pile" : " is not back on its pile") + ", " + std::to_string(off) +
                  " px from where it showed, the waste shows " + Describe(WasteTop(game)) + " (before: " +
                  Describe(s.wasteBefore) + "), the undo counter reads \"" + undoNow + "\" (before: \"" +
                  s.undoBefore + "\"), the score \"" + AutoTest::HudScoreText() + "\" (before: \"" + s.scoreBefore +
                  "\")");
}

// Taps the stock's top card until the stock is empty, each card seen landing
// on the waste.
void DrawStockDry(AutoTest::Script& script, std::string what, std::shared_ptr<Seen> s) {
    script.Then(
        std::move(what),
        [s](AutoTest& t) {
            InGameMgr* game = AutoTest::Game();
            // One pass per card: wait out the draw, wait for the piles to rest, check the last
            // card drawn, then tap the next one.
            if (!game || !TapDue(t, *s, kDrawFrames) || !AtRest(*game)) return false;
            if (s->tapped) {
                // Checked before the test for an empty stock, so the last card's landing is
                // verified too.
                if (WasteTop(*game) != s->card)
                    return t.Fail("the drawn card " + Describe(s->card) + " did not land on the waste");
                s->tapped = false;
            }
            const CardCtr* top = StockTop(*game);
            // An empty stock is the goal of this step, not a failure, and a stock that is empty
            // from the start ends it without a tap.
            if (!top) {
                t.Note("the stock is empty; " + std::to_string(game->listPlayCards.size()) + " cards on the layout");
                return true;
            }
            Remember(t, *game, *s, *top);
            t.TapCard(*top);
            return false;
        },
        3 * AutoTest::kStepFrames);
}

// Waits for five cards to arrive on the stock: four new to the deal under a
// glowing wild card, fanned to the left, opaque and at rest.
void SeeFiveArrive(AutoTest::Script& script, std::string what, std::shared_ptr<Seen> s) {
    script.Then(std::move(what), [s](AutoTest& t) {
        InGameMgr* game = AutoTest::Game();
        // The game's own progress flag is tested along with the piles, so the count below is not
        // judged halfway through the hand-out.
        if (!game || game->addExtraCardInProgress || !AtRest(*game)) return false;
        const auto& stock = game->listStockCards;
        // Another count is tolerated for the first 240 frames of the step, because the cards may
        // not have started to come yet.
        if (stock.size() != 5) {
            if (t.StepFrames() < kSettleFrames) return false;
            return t.Fail("the stock holds " + std::to_string(stock.size()) + " cards after taking extra cards");
        }
        if (game->UI_AddExtraCardButton && game->UI_AddExtraCardButton->IsShow())
            return t.Fail("the extra-card button is still up with the cards taken");
        if (AutoTest::Shows(game->Obj_PanAddExtraCard)) return t.Fail("the offer panel is still open with the cards taken");
        // The stock was just seen to hold five cards, so its front exists. Index 0 is the top,
        // where the wild belongs.
        const CardCtr& wild = *stock.front();
        if (!(wild.data && wild.data->type == AppDefine::CardType::Wild) || !ShowsWildFace(wild)) return t.Fail("the stock's top card is " + Describe(&wild) + ", not the wild");
        if (!AutoTest::Shows(wild.Obj_WildGlow)) return t.Fail("the new wild card does not glow");
        if (!wild.boxCollider || !wild.boxCollider->enabled())
            return false;  // takes taps half a second after the last arrival
        // New to the deal while the deck has cards the deal left out.
        const size_t unused = s->dealt.size() < 52 ? 52 - s->dealt.size() : 0;
        std::set<int> ids, fresh;
        for (size_t i = 0; i < stock.size(); ++i) {
            const CardCtr& card = *stock[i];
            // Card i must lie at -0.18 * i from the stock's origin: 0, -0.18, -0.36, -0.54 and
            // -0.72 for the five, give or take 0.01.
            if (std::fabs(card.transform().localPosition().x - static_cast<float>(i) * -0.18f) > 0.01f)
                return t.Fail("extra card " + std::to_string(i) + " lies at x " +
                              std::to_string(card.transform().localPosition().x) + ", off the stock's fan");
            if (Alpha(card) < 0.99f) return t.Fail("extra card " + Describe(&card) + " is still see-through");
            // The wild was checked above and is not one of the four cards that must be new, so it
            // skips the tests for back and id. Its place and opacity are still checked.
            if (i == 0) continue;
            if (!ShowsBack(card)) return t.Fail("extra card " + Describe(&card) + " lies face up on the stock");
            const int id = CardId(card);
            // A set, so two extra cards with the same type and number count as one new card.
            ids.insert(id);
            if (!s->dealt.count(id)) fresh.insert(id);
        }
        // The demand shrinks with the deck. A deal of 50 different cards leaves 2 out, so min(4,
        // 2) = 2 new ones are enough; with 52 or more seen, none is required.
        if (fresh.size() < std::min<size_t>(4, unused))
            return t.Fail("only " + std::to_string(fresh.size()) + " of the four extra cards are new to the deal, with " +
                          std::to_string(unused) + " cards of the deck left out of it");
        // Added only after the check, or no card would ever count as new.
        s->dealt.insert(ids.begin(), ids.end());
        t.Note("five extra cards on the stock, the wild on top and glowing");
        return true;
    });
}

}  // namespace

LUMO_AUTOTEST_GOAL(extracards, "a new player: level 1 undone by button and Space, a hint, the stock dry, extra cards from the button and the offer") {
    using namespace Lumo;
    // The lambdas copy this pointer, so the state lives as long as the steps that use it.
    auto s = std::make_shared<Seen>();
    // Has to come first: the steps below use the game without testing it for null and count on a
    // fresh level 1.
    autotest::NewPlayerToLevelOne(script);

    script.Then("see three undos and the undo button greyed at the deal's start", [s](AutoTest& t) {
        InGameMgr& game = *AutoTest::Game();
        Ctr_GameMainUi* hud = Hud(game);
        if (!hud) return t.Fail("no HUD");
        // Recorded before any card moves, while the piles still hold just the deal.
        for (const auto* pile : {&game.listPlayCards, &game.listStockCards, &game.listWasteCards})
            for (const CardCtr* card : *pile) s->dealt.insert(CardId(*card));
        // The two undo steps rest on this start value: they take the counter from 3 to 2 and then
        // to 1.
        if (UndoCountText(game) != "3") return t.Fail("the undo counter reads \"" + UndoCountText(game) + "\", not 3");
        // Both halves are needed: the active button must be hidden and its greyed twin shown.
        if (ShownOf(hud->List_ObjBtnUndo) || !ShownOf(hud->List_ObjUndoDisable))
            return t.Fail("the undo button acts with only the deal's turned card on the waste");
        if (!ShownOf(hud->List_ObjBtnHint)) return t.Fail("the HUD shows no hint button");
        return true;
    });

    // Runs as a loop. If a layout card fits, it is tapped and the step ends once it lies on the
    // waste; otherwise a stock card is drawn and the layout is searched again against the new
    // waste card.
    script.Then("play a card from the layout", [s](AutoTest& t) {
        InGameMgr& game = *AutoTest::Game();
        if (!AtRest(game) || !TapDue(t, *s)) return false;
        if (s->tapped) {
            if (WasteTop(game) != s->card) return t.Fail("the tapped card " + Describe(s->card) + " did not reach the waste");
            if (s->fromLayout) {
                t.Note("played " + Describe(s->card) + " from the layout; the score reads " + AutoTest::HudScoreText());
                return true;
            }
            s->tapped = false;  // that was a draw: look again
        }
        if (const CardCtr* card = Playable(game)) {
            Remember(t, game, *s, *card);
            t.TapCard(*card);
            return false;
        }
        if (!StockTop(game)) return t.Fail("nothing on the layout fits and the stock is empty");
        // A draw is remembered too, so its landing gets checked. The play that follows overwrites
        // these values, and the undo is then compared with the state just before the play.
        Remember(t, game, *s, *StockTop(game));
        t.TapCard(*StockTop(game));
        return false;
    });
    // The step above ends on the card's first frame on the waste: make sure it left the layout.
    script.Then("see the played card on the waste and the undo button act", [s](AutoTest& t) {
        InGameMgr& game = *AutoTest::Game();
        if (!AtRest(game)) return false;
        if (Contains(game.listPlayCards, s->card) || WasteTop(game) != s->card)
            return t.Fail("the played card " + Describe(s->card) + " is not on the waste");
        if (!ShownOf(Hud(game)->List_ObjBtnUndo)) return t.Fail("the undo button is greyed after a play");
        // Repeats the checks until the player's look is over, which puts a pause between the play
        // and the undo.
        return t.Looked();
    });
    script.Then("undo the play with the HUD's undo button", [s](AutoTest& t) {
        InGameMgr& game = *AutoTest::Game();
        // The first pass taps the button and notes the frame; later passes only wait for the
        // result, so a single undo is spent.
        if (s->undoAt < 0) {
            const platform::GameObject* undo = ShownOf(Hud(game)->List_ObjBtnUndo);
            if (!undo) return t.Fail("no undo button to tap");
            t.TapWidget(*undo);
            s->undoAt = t.StepFrames();
            return false;
        }
        return SeeItBack(t, game, *s, false, "the undo button");
    });

    script.Then("draw a card from the stock", [s](AutoTest& t) {
        InGameMgr& game = *AutoTest::Game();
        if (!AtRest(game) || !TapDue(t, *s) || !t.Looked()) return false;
        // Ends with tapped still set and the card still remembered, as the undo step needs both;
        // SeeItBack lowers the flag.
        if (s->tapped) {
            if (WasteTop(game) != s->card) return t.Fail("the drawn card " + Describe(s->card) + " did not reach the waste");
            return true;
        }
        const CardCtr* top = StockTop(game);
        if (!top) return t.Fail("the stock is empty at the deal's start");
        Remember(t, game, *s, *top);
        t.TapCard(*top);
        return false;
    });
    script.Then("undo the draw with Space", [s](AutoTest& t) {
        InGameMgr& game = *AutoTest::Game();
        if (s->undoAt < 0) {
            // Space is pressed only with the board at rest, so the undo does not meet a card in
            // flight.
            if (!AtRest(game) || !t.Looked()) return false;
            t.PressKey(platform::KeyCode::Space);
            s->undoAt = t.StepFrames();
            return false;
        }
        return SeeItBack(t, game, *s, true, "Space");
    });

    script.Then("ask for a hint and watch the ghost fly to the waste", [s](AutoTest& t) {
        InGameMgr& game = *AutoTest::Game();
        if (!s->hintAsked) {
            if (!AtRest(game) || !t.Looked()) return false;
            const platform::GameObject* hint = ShownOf(Hud(game)->List_ObjBtnHint);
            if (!hint) return t.Fail("no hint button to tap");
            // Works out before the tap which card the hint should show: the first layout card that
            // fits, or else the top of the stock.
            s->hinted = Playable(game);
            // Must be set before the fallback on the next line, which fills hinted and would hide
            // that the layout had no match.
            s->hintFaceDown = !s->hinted;
            if (!s->hinted) s->hinted = StockTop(game);
            if (!s->hinted) return t.Fail("no card to hint");
            t.TapWidget(*hint);
            s->hintAsked = true;
            s->tapAt = t.StepFrames();
            return false;
        }
        const CardCtr* ghost = game.cardHint;
        const Vector2 waste = WorldOnScreen(*game.pivotWaste);
        if (ghost && AutoTest::Shows(&ghost->gameObject())) {
            const Vector2 at = AutoTest::CardOnScreen(*ghost);
            // Start point, face and drawing order are tested once, on the first frame the ghost
            // shows, since only then is it still at the hinted card.
            if (!s->ghostSeen) {
                s->ghostSeen = true;
                s->ghostFrom = at;
                s->ghostFirstDistance = Distance(at, waste);
                if (Distance(at, AutoTest::CardOnScreen(*s->hinted)) > 3)
                    return t.Fail("the ghost starts " + std::to_string(Distance(at, AutoTest::CardOnScreen(*s->hinted))) +
                                  " px from the hinted card " + Describe(s->hinted));
                if (ghost->data->type != s->hinted->data->type || ghost->data->number != s->hinted->data->number)
                    return t.Fail("the ghost shows " + Describe(ghost) + ", the hinted card is " + Describe(s->hinted));
                // Three cases: a wild from the stock must show its wild face, another stock card
                // must show its back, and a layout card must not show its back.
                if (s->hintFaceDown ? (ghost->data->type == AppDefine::CardType::Wild ? !ShowsWildFace(*ghost) : !ShowsBack(*ghost)) : ShowsBack(*ghost))
                    return t.Fail(std::string("the ghost of the ") + (s->hintFaceDown ? "stock's" : "layout's") +
                                  " card shows the wrong side");
                if (ghost->sortingOrder() != InGameMgr::kHintOrder) return t.Fail("the ghost does not draw above the piles");
                for (const auto* pile : {&game.listPlayCards, &game.listStockCards, &game.listWasteCards})
                    if (Contains(*pile, ghost)) return t.Fail("the ghost joined a pile");
            }
            // Tested on each frame the ghost shows, not just the first.
            if (Alpha(*ghost) >= 1.0f) return t.Fail("the ghost is not see-through");
            // The smallest distance is kept because the ghost is gone when the flight is judged.
            // The frames add up over repeated ghosts.
            s->ghostNearest = std::min(s->ghostNearest, Distance(at, waste));
            ++s->ghostFrames;
            return false;
        }
        if (!s->ghostSeen) {
            // The ghost has 10 frames after the tap to show up. Once one has been seen, this limit
            // no longer applies.
            if (t.StepFrames() - s->tapAt > 10) return t.Fail("no ghost flew after the hint button");
            return false;
        }
        if (game.isHintShowing) return false;  // between two ghosts
        // Proves a real flight: it starts at least 20 pixels away, comes within 3 of the waste and
        // lasts at least 10 frames. A start at 300 pixels with a nearest point of 1 over 30 frames
        // passes; a ghost that jumps there in 2 frames fails.
        if (s->ghostFirstDistance < 20 || s->ghostNearest > 3 || s->ghostFrames < 10)
            return t.Fail("the ghost flew from " + std::to_string(s->ghostFirstDistance) + " px off the waste to " +
                          std::to_string(s->ghostNearest) + " px in " + std::to_string(s->ghostFrames) + " frames");
        t.Note("a see-through " + Describe(s->hinted) + " flew " + std::to_string(static_cast<int>(s->ghostFirstDistance)) +
               " px to the waste over " + std::to_string(s->ghostFrames) + " frames and faded");
        s->tapped = false;
        return true;
    });

    DrawStockDry(script, "draw the stock dry", s);
    script.Then("see the extra-card button come, free, and tap it", [s](AutoTest& t) {
        InGameMgr& game = *AutoTest::Game();
        auto* button = dynamic_cast<Ctr_AddExtraCardBtn*>(game.UI_AddExtraCardButton);
        if (!button) return t.Fail("the game screen has no extra-card button");
        // The look starts over for as long as the button is hidden or moving, so the tap comes
        // only after it has stood still for a full look.
        if (!button->IsShow() || button->seqMovement || !AutoTest::Shows(&button->gameObject())) {
            t.RestartLook();
            return false;
        }
        if (!t.Looked()) return false;
        if (!AutoTest::Shows(button->Obj_BtnNoAD) || AutoTest::Shows(button->Obj_BtnAD))
            return t.Fail("the extra-card button shows its ad face to a player with fewer than five wins");
        t.Note("the extra-card button is up with its free face; tapping it");
        t.TapWidget(*button->Obj_BtnNoAD);
        return true;
    });
    SeeFiveArrive(script, "see five cards arrive from the button", s);
    script.Then("play the wild card from the stock", [s](AutoTest& t) {
        InGameMgr& game = *AutoTest::Game();
        if (!AtRest(game) || !t.Looked()) return false;
        if (!s->tapped) {
            // The step before saw five cards on the stock, so there is a top card to take.
            Remember(t, game, *s, *StockTop(game));
            t.TapCard(*StockTop(game));
            return false;
        }
        if (!TapDue(t, *s)) return false;
        if (WasteTop(game) != s->card || !ShowsWildFace(*s->card))
            return t.Fail("the waste shows " + Describe(WasteTop(game)) + " after the wild was tapped");
        // Five arrived and the wild has left, so four must remain for the second dry draw.
        if (game.listStockCards.size() != 4) return t.Fail("the stock holds " + std::to_string(game.listStockCards.size()) + " cards, not 4");
        s->tapped = false;
        return true;
    });
    script.Then("play a layout card on the wild", [s](AutoTest& t) {
        InGameMgr& game = *AutoTest::Game();
        if (!AtRest(game) || !TapDue(t, *s)) return false;
        if (!s->tapped) {
            // Matches are judged against the wild now on the waste, so finding none is a failure
            // here and not a reason to draw.
            const CardCtr* card = Playable(game);
            if (!card) return t.Fail("no layout card fits the wild");
            Remember(t, game, *s, *card);
            t.TapCard(*card);
            return false;
        }
        if (WasteTop(game) != s->card || Contains(game.listPlayCards, s->card))
            return t.Fail("the card played on the wild did not reach the waste");
        t.Note("played " + Describe(s->card) + " on the wild");
        s->tapped = false;
        return true;
    });

    DrawStockDry(script, "draw the extra cards dry", s);
    script.Then("tap a card that does not fit and see the offer panel", [s](AutoTest& t) {
        InGameMgr& game = *AutoTest::Game();
        // Tested before anything else, so an open panel ends the step without another tap.
        if (AutoTest::Shows(game.Obj_PanAddExtraCard)) return true;
        if (!AtRest(game) || !TapDue(t, *s) || !t.Looked()) return false;
        if (const CardCtr* card = Unplayable(game)) {
            // Only the frame is noted, without Remember: a card that does not fit is not expected
            // to move, and tapped has to stay false for the checks that follow.
            s->tapAt = t.StepFrames();
            t.TapCard(*card);
            return false;
        }
        // Everything uncovered fits: play it, and look again.
        const CardCtr* card = Playable(game);
        if (!card) return t.Fail("no uncovered card on the layout");
        s->tapAt = t.StepFrames();
        t.TapCard(*card);
        return false;
    });
    script.Then("take the panel's free offer", [](AutoTest& t) {
        InGameMgr& game = *AutoTest::Game();
        // Gives null both when the game has no panel and when the panel lacks the component.
        auto* offer = game.Obj_PanAddExtraCard ? game.Obj_PanAddExtraCard->GetComponent<Ctr_AddExtraCardUi>() : nullptr;
        if (!offer) return t.Fail("the offer panel has no offer");
        if (!t.Looked()) return false;
        if (!AutoTest::Shows(offer->Obj_BtnNoAD) || !AutoTest::Shows(offer->Obj_DescNoAD) ||
            AutoTest::Shows(offer->Obj_BtnAd))
            return t.Fail("the offer panel asks for an ad from a player with fewer than five wins");
        t.Note("the offer panel is open with its free offer; taking it");
        t.TapWidget(*offer->Obj_BtnNoAD);
        return true;
    });
    // By now dealt includes the first batch, so these four are held against the deal and the
    // earlier extra cards together.
    SeeFiveArrive(script, "see five more cards arrive from the offer", s);
}
