/*
 * Puts one InGameMgr together by hand from bare pivots and fakes, so that a test can step it frame
 * by frame. SetUp first points the process-wide services, data folder, clock and random source at
 * test values, then opens the card stage, and wires the controller's fields before the first
 * frame, in which it wakes and starts. The fakes keep what they are told in public fields, which
 * tests read through the fixture's pointers. Cards come from MakeCard and then go through
 * AddToStock or AddToWaste, which put them at the same place in the controller's list and in the
 * snapshot's.
 */
#pragma once
// A game-scene controller on its own, without the scene builder: an engine
// with its tween stage, a temporary data folder, a fresh snapshot, the card
// piles' parents, and recording stand-ins for the screens the combo and the
// stage clear talk to. The controller's scene load waits for a data load that
// never comes, so nothing but the test drives it.

#include <gtest/gtest.h>

#include <map>

#include <memory>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/audio/AudioOutput.h"
#include "app/data/AppDataMgr.h"
#include "app/ui/TweenAssetData.h"
#include "platform/audio/SilentAudio.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "platform/tween/Manager.h"
#include "platform/ui/Image.h"
#include "play/CardCtr.h"
#include "play/ComboSlot.h"
#include "play/InGameMgr.h"
#include "play/ScreenInterfaces.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "tests/play/CardStage.h"

namespace play_test {

// Counts the refreshes of the top bar and the play info and the top bar's fades; the other calls
// leave no trace.
class FakeHud : public platform::Component, public IGameMainUi {
public:
    platform::GameObject& ScreenObject() override { return gameObject(); }
    void RefreshUi() override {}
    void RefreshTopUi() override { ++topRefreshes; }
    void RefreshPlayInfoUi() override { ++playInfoRefreshes; }
    void RefreshTierUI() override {}
    void RefreshThemeNotiIcon() override {}
    void ChangeGameBgSkin() override {}
    void SetActiveUndoButton(bool) override {}
    void SetActiveBattleGrade(bool) override {}
    void SetActivePvpBoard(bool) override {}
    void FadeOutTopBar(float, float) override { ++topBarFades; }
    platform::Transform* ScorePivot() override { return scorePivot; }
    platform::Transform* StockAnchor() override { return nullptr; }
    platform::Transform* WasteAnchor() override { return nullptr; }

    platform::Transform* scorePivot = nullptr;
    int playInfoRefreshes = 0;
    int topRefreshes = 0;
    int topBarFades = 0;
};

// Lays its cells out for the target it was given and colours them from that
// very target, as the real indicator does.
class FakeComboIndicator : public platform::Component, public IComboIndicator {
public:
    platform::GameObject& ScreenObject() override { return gameObject(); }
    void Initialize() override {}
    void SetActive(bool active) override { gameObject().SetActive(active); }
    // Keeps the target's address, not a copy, so the target must live as long as this may refresh,
    // and later additions to its listCombo show at the next RefreshUI. A targetCount of 4 with
    // seven slots leaves cells 0 to 3 on and 4 to 6 off.
    void SetComboTarget(const AppDefine::ComboTargetData& newTarget) override {
        current = &newTarget;
        ++targetsGiven;
        for (size_t i = 0; i < slots.size(); ++i) {
            slots[i]->Clear();
            slots[i]->SetActive(static_cast<int>(i) < newTarget.targetCount);
        }
    }
    // The two loops share k: the first colours the combo so far, the second clears the rest up to
    // targetCount. With two entries and a target of 4, cells 0 and 1 take colours and cells 2 and
    // 3 are emptied. Both stop at the last slot, and before a first target nothing happens.
    void RefreshUI() override {
        if (!current) return;
        size_t k = 0;
        for (; k < current->listCombo.size() && k < slots.size(); ++k) {
            // A type outside the four suits, such as Wild, matches neither line, so its cell keeps
            // the fill it had.
            const auto type = current->listCombo[k].type;
            if (type == AppDefine::CardType::Spade || type == AppDefine::CardType::Clover) slots[k]->SetBlue();
            if (type == AppDefine::CardType::Diamond || type == AppDefine::CardType::Heart) slots[k]->SetRed();
        }
        for (; static_cast<int>(k) < current->targetCount && k < slots.size(); ++k) slots[k]->Clear();
    }
    const std::vector<ComboSlot*>& ComboSlots() const override { return slots; }

    // A cell with its two fills, hidden.
    static ComboSlot& MakeSlot(platform::Transform& parent, platform::Vector3 position) {
        platform::GameObject& cell = platform::CreateGameObject("ComboSlot", &parent);
        cell.transform().SetPosition(position);
        ComboSlot& slot = cell.AddComponent<ComboSlot>();
        platform::GameObject& red = platform::CreateGameObject("Red", &cell.transform());
        platform::GameObject& blue = platform::CreateGameObject("Blue", &cell.transform());
        // The slot's fills are wired by hand here, before anything can call Clear, SetRed or
        // SetBlue on it.
        slot.Img_Red = &red.AddComponent<platform::Image>();
        slot.Img_Blue = &blue.AddComponent<platform::Image>();
        red.SetActive(false);
        blue.SetActive(false);
        cell.SetActive(false);
        return slot;
    }

    const AppDefine::ComboTargetData* current = nullptr;
    std::vector<ComboSlot*> slots;
    int targetsGiven = 0;
};

class FakeResult : public platform::Component, public IGameResultUi {
public:
    platform::GameObject& ScreenObject() override { return gameObject(); }
    void SetResultData(int tierLevel, int tierExp, bool earnStar, bool newScore, bool newTime, bool newCardRun,
                       bool newCardLeft) override {
        filled = true;
        tier = tierLevel;
        exp = tierExp;
        star = earnStar;
        bestScore = newScore;
        bestTime = newTime;
        bestRun = newCardRun;
        bestLeft = newCardLeft;
    }
    void RefreshUi() override {}

    // Tells a result of zeros and falses from no result at all; tier and exp start at -1 for the
    // same reason.
    bool filled = false;
    int tier = -1, exp = -1;
    bool star = false, bestScore = false, bestTime = false, bestRun = false, bestLeft = false;
};

class FakeTrophy : public platform::Component, public IGetTrophyUi {
public:
    platform::GameObject& ScreenObject() override { return gameObject(); }
    void SetGold() override { Show("gold"); }
    void SetSilver() override { Show("silver"); }
    void SetBronze() override { Show("bronze"); }
    // Shared by the three medals. It also switches the object on, so a test can check both that a
    // trophy appeared and which one; a later medal replaces the earlier.
    void Show(const char* kind) {
        shown = kind;
        gameObject().SetActive(true);
    }
    std::string shown;
};

// A score text that ends at once; remembers what it showed.
class FakeEarnScore : public platform::Component, public IEarnScore {
public:
    platform::GameObject& ScreenObject() override { return gameObject(); }
    void SetCanvasRect(platform::RectTransform*) override {}
    // Calls onComplete before returning, so whatever is chained on the end of the score text
    // happens in the same frame. shownScores must point at a vector before the first call.
    void Show(int score, platform::Vector3, const TweenAssetData::StockEarnScore&,
              std::function<void()> onComplete) override {
        shownScores->push_back(score);
        if (onComplete) onComplete();
    }
    // The vector lives outside the component, so the scores outlast the object that showed them
    // and several score texts can add to one list.
    std::vector<int>* shownScores = nullptr;
};

// Services that remember the item and attribution reports of a clear.
class ClearServices : public AppServices {
public:
    std::vector<std::vector<std::string>> itemInOut;
    std::vector<std::string> adjustTokens;
    int userPropertyRefreshes = 0;
    void Log_item_inout(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                        const std::string& e) override {
        itemInOut.push_back({a, b, c, d, e});
    }
    std::map<int, std::string> milestoneTokens;
    void LogEventAdJust(const std::string& token) override { adjustTokens.push_back(token); }
    // A level that the test left out of milestoneTokens gives an empty string.
    std::string GetLevelMilestoneToken(int level) const override {
        auto found = milestoneTokens.find(level);
        return found == milestoneTokens.end() ? std::string() : found->second;
    }
    void Log_UserProperty() override { ++userPropertyRefreshes; }
};

class ControllerFixture : public ::testing::Test, protected CardStage {
protected:
    void SetUp() override {
        // These settings are static and would carry over from the test before, so they are
        // replaced before the stage opens and anything can read them.
        platform::DataFolder::Set(dir.path());
        platform::Preferences::ResetForTests(dir.path());
        platform::Clock::SetTestNow(1'715'000'000'000);  // 2024-05-06 UTC
        platform::Random::Seed(3);
        platform::Time::Reset();
        platform::Dispatch::Clear();
        // The services are a member of this fixture, so TearDown has to take the pointer back
        // before the fixture is destroyed.
        AppServices::Set(&services);
        OpenCardStage();
        // A fatal assertion leaves just the function it stands in, so SetUp has to ask for itself,
        // or it would go on to build objects without a stage.
        if (HasFatalFailure()) return;

        AppDataMgr& data = AppDataMgr::Instance();
        // The data manager is a singleton that outlives the test; a new snapshot drops the last
        // test's deal, and Playing() dereferences it.
        data.Data_Playing = std::make_unique<AppDefine::GamePlayingData>();

        platform::GameObject& root = platform::CreateGameObject("InGameMgr");
        // Adding the component does not start it: the fields below can still be filled in until
        // the first frame runs at the end of SetUp.
        game = &root.AddComponent<InGameMgr>();
        game->tweenAssetData = &timing;
        game->pivotPlayCard = &platform::CreateGameObject("PlayCards").transform();
        game->pivotStockPile = &platform::CreateGameObject("Stock").transform();
        game->pivotWaste = &platform::CreateGameObject("Waste").transform();
        platform::GameObject& pool = platform::CreateGameObject("Pool");
        game->pivotPoolCard = &pool.transform();

        platform::GameObject& hudObject = platform::CreateGameObject("Hud");
        hud = &hudObject.AddComponent<FakeHud>();
        hud->scorePivot = &platform::CreateGameObject("ScorePivot", &hudObject.transform()).transform();
        hud->scorePivot->SetPosition({0, 10, 0});
        game->Ui_MainMenu = hud;

        platform::GameObject& indicatorObject = platform::CreateGameObject("ComboIndicator");
        indicator = &indicatorObject.AddComponent<FakeComboIndicator>();
        // Seven cells in a row, one unit apart: i - 3 gives x from -3 to 3.
        for (int i = 0; i < 7; ++i)
            indicator->slots.push_back(&FakeComboIndicator::MakeSlot(
                indicatorObject.transform(), {static_cast<float>(i) - 3.0f, 8.0f, 0.0f}));
        game->comboIndicator = indicator;

        engine->RunFrames(1);  // Awake and Start of the controller
    }
    void TearDown() override {
        // The stage closes while the services and the data folder are still in place, so objects
        // going down with it can still reach them.
        CloseCardStage();
        AppServices::Set(nullptr);
        platform::Dispatch::Clear();
        platform::Clock::SetTestNow(std::nullopt);
        platform::DataFolder::Reset();
    }

    AppDataMgr& Data() { return AppDataMgr::Instance(); }
    AppDefine::GamePlayingData& Playing() { return *AppDataMgr::Instance().Data_Playing; }

    // The combo entries of the configuration: (count, rate, mixScore, oneScore).
    void SetCombos(std::vector<AppDataMgr::ConfigData::ComboInfo> entries) {
        // The total must match the list: rates of 30 and 70 give 100, and no entries give 0. It is
        // summed first, because the move below empties the argument.
        int total = 0;
        for (const auto& e : entries) total += e.rate;
        Data().NowConfigData.listComboInfo = std::move(entries);
        Data().NowConfigData.TotalComboRate = total;
    }

    // A card view with its snapshot record; not yet in a pile.
    CardCtr& MakeCard(AppDefine::CardType type, int number, bool faceUp) {
        CardCtr& card = CardCtr::Create(game->pivotPoolCard);
        card.tweenAssetData = &timing;
        auto record = std::make_shared<AppDefine::CardData>();
        record->type = type;
        record->number = number;
        record->isFront = faceUp;
        card.Init(record, true);
        return card;
    }
    // Appends, so the first card added stays at the front, which is the top of the stock: adding
    // A, B, C leaves A to be drawn first.
    void AddToStock(CardCtr& card) {
        card.transform().SetParent(game->pivotStockPile, false);
        card.SetSlotID(InGameMgr::kStockSlotID);
        game->listStockCards.push_back(&card);
        Playing().stockCards.push_back(card.data);
    }
    // Inserts at the front, the opposite of the stock: adding A, B, C leaves C as the waste's top
    // card.
    void AddToWaste(CardCtr& card) {
        card.transform().SetParent(game->pivotWaste, false);
        card.SetSlotID(InGameMgr::kWasteSlotID);
        game->listWasteCards.insert(game->listWasteCards.begin(), &card);
        Playing().wasteCards.insert(Playing().wasteCards.begin(), card.data);
    }

    // Counts 60 frames to the second and adds two, which covers the fraction lost in the cast: 0.5
    // s runs 32 frames.
    void Seconds(float s) { engine->RunFrames(static_cast<int>(s * 60.0f) + 2); }
    // Gives up after maxFrames, so the result needs checking; 1200 frames are 20 seconds at the
    // rate Seconds uses.
    bool RunUntil(const std::function<bool()>& pred, int maxFrames = 1200) {
        return engine->RunUntil(pred, maxFrames);
    }

    testing_support::TempDir dir;
    LogCapture log;
    ClearServices services;
    // These three point at components in the scene, so they hold from SetUp until the stage
    // closes.
    InGameMgr* game = nullptr;
    FakeHud* hud = nullptr;
    FakeComboIndicator* indicator = nullptr;
};

}  // namespace play_test
