// The theme shop: close-and-save, what each price type lists and marks, gift
// marks, unlocking by rewarded ads, the NEW mark of tier skins, the opening's
// refusals, and cells taken from the pools.

#include <map>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/AppUtil.h"
#include "app/define/SaveDataName.h"
#include "app/define/UserGameData.h"
#include "app/util/LocalSettings.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "platform/input/Input.h"
#include "services/Achievements.h"
#include "services/GameManager.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/Ctr_GameMainUi.h"
#include "ui/Ctr_GameResultUi.h"
#include "ui/options/Ctr_ThemeItemCardAni.h"
#include "ui/options/Ctr_ThemeItemCardBack.h"
#include "ui/options/Ctr_ThemeItemCardFront.h"
#include "ui/options/Ctr_ThemeItemGameBg.h"
#include "ui/options/Ctr_OptionUi.h"
#include "ui/options/Ctr_ThemeUi.h"
#include "ui/options/UnlockThemeBadge.h"

using namespace ui_test;
using Tab = Ctr_ThemeUi::TabType;
namespace Keys = AppDefine::PlayerPrefsKey;

namespace {

// The services as the shop reaches them: recorded events, a sign-in flag,
// achievements sent, and rewarded ads that pay or not.
class ShopServices : public AppServices {
public:
    // One Log_item_inout call, its five texts in the order of the arguments.
    struct Item {
        std::string trans, type, sub, log, subLog;
    };
    std::vector<Item> items;
    std::vector<std::string> tabEvents;  // log types of "ads_show"
    std::vector<std::string> adEvents;   // "ads_imps", "ads_start", "ads_end"
    std::vector<std::string> achievements;
    bool signedIn = false;
    // Answers isRewardAdsAble and is also the result of ShowRewardedAds, so in these tests the two
    // cannot differ.
    bool adPays = true;
    int adsShown = 0;

    bool isLoginGPGS_AGC() const override { return signedIn; }
    // Accepts at once and records repeated ids too, so a second unlock of the same achievement
    // would show as a second entry.
    bool GPGS_AGC_UnlockAchievement(const std::string& id, double per, std::function<void(bool)> answered) override {
        (void)per;
        achievements.push_back(id);
        if (answered) answered(true);
        return true;
    }
    void Log_item_inout(const std::string& trans, const std::string& type, const std::string& sub,
                        const std::string& log, const std::string& subLog) override {
        items.push_back({trans, type, sub, log, subLog});
    }
    // Keeps the log type and drops the key, so tests see which tab was logged but not under which
    // key.
    void Log_ads_show(const std::string& key, const std::string& logType, const std::string& sub) override {
        (void)key, (void)sub;
        tabEvents.push_back(logType);
    }
    void Log_ads(const std::string& evt, const std::string& key, int adType, const std::string& logType,
                 const std::string& sub, const AppEventParams& params) override {
        (void)key, (void)adType, (void)logType, (void)sub, (void)params;
        adEvents.push_back(evt);
    }
    bool isRewardAdsAble(int) const override { return adPays; }
    // Calls back before it returns. An ad that does not pay is counted as well, so adsShown says
    // how many were started, not how many were rewarded.
    void ShowRewardedAds(int, std::function<void(bool)> callBack) override {
        ++adsShown;
        callBack(adPays);
    }
};

// Null counts as not active, so a mark that a cell does not have passes for one that is not shown.
bool Active(const platform::GameObject* object) { return object && object->activeInHierarchy(); }

class ThemeShopTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        Boot();
        // Set after Boot, so nothing that happens during the boot lands in the recorded lists.
        AppServices::Set(&services);
        ASSERT_NE(screens.theme, nullptr);
        // The tests reach the shop through screens.theme and the game through Obj_PanThemeUi; both
        // must be the same object.
        ASSERT_EQ(Game().Obj_PanThemeUi, &Shop().gameObject());
    }
    void TearDown() override {
        // services belongs to this fixture, so the process-wide pointer must not outlive it.
        AppServices::Set(nullptr);
        ScreensFixture::TearDown();
    }

    Ctr_ThemeUi& Shop() { return *screens.theme; }
    AppDefine::UserGameData& User() { return Data().Data_User; }

    // Two frames pass before the check, so a shop that refuses to open has had time to switch
    // itself off again.
    void Open() {
        Shop().gameObject().SetActive(true);
        Frames(2);
        ASSERT_TRUE(Shop().gameObject().activeSelf());
    }
    // Leaves without saving. BtnClick_CloseSave is the way out that keeps the previewed choice.
    void Close() {
        Shop().gameObject().SetActive(false);
        Frames(1);
    }
    void SelectTab(Tab tab) {
        const std::vector<platform::Toggle*>* list = nullptr;
        // list starts as null, so a new tab type needs a case of its own here before it can be
        // selected.
        switch (tab) {
        case Tab::CardFront: list = &Shop().List_ToggleCardFront; break;
        case Tab::CardBack: list = &Shop().List_ToggleCardBack; break;
        case Tab::GameBg: list = &Shop().List_ToggleCardBG; break;
        case Tab::CardAnimation: list = &Shop().List_ToggleCardAni; break;
        }
        // Works the toggle instead of setting NowTab, so the shop has to follow the toggle by
        // itself.
        list->front()->SetIsOn(true);
        Frames(1);
    }
    // The cells the portrait list shows, in order.
    template <class Cell>
    std::vector<Cell*> Cells() {
        // Children without a Cell component are passed over, so asking for another tab's cell type
        // gives an empty list. The landscape list is not looked at.
        std::vector<Cell*> out;
        platform::RectTransform* content = Shop().RTR_ContentCard;
        for (int i = 0; i < content->childCount(); ++i)
            if (auto* cell = content->GetChild(i).gameObject().GetComponent<Cell>()) out.push_back(cell);
        return out;
    }
    template <class Cell>
    Cell* CellOf(int id) {
        // Searches by skin id, not by table position. Null means that the current tab does not
        // list the skin, and the price type test uses that as a result.
        for (Cell* cell : Cells<Cell>())
            if (cell->nowSkinData && theme_kind_id(*cell) == id) return cell;
        return nullptr;
    }
    // The overload is picked by the cell's type, which lets CellOf serve three kinds that name
    // their id differently. Card animations have none, so their test works with Cells instead.
    static int theme_kind_id(const Ctr_ThemeItemCardFront& c) { return c.nowSkinData->card_front_skin_id; }
    static int theme_kind_id(const Ctr_ThemeItemCardBack& c) { return c.nowSkinData->card_back_skin_id; }
    static int theme_kind_id(const Ctr_ThemeItemGameBg& c) { return c.nowSkinData->game_bg_skin_id; }

    // The stored user record as the next start would read it.
    AppDefine::UserGameData Saved() {
        // A missing save is recorded as a failure and answered with a default record, so the
        // caller never reads an empty optional.
        auto saved = AppUtil::LoadBinaryData<AppDefine::UserGameData>(AppDefine::SaveDataName::UserData);
        EXPECT_TRUE(saved.has_value());
        return saved.value_or(AppDefine::UserGameData{});
    }
    // Taps OK on the shared message box (the ads prompt) and lets the frame pass.
    void ConfirmPrompt() {
        // With no box up this fails before the press, so an ad that was not offered is not taken
        // for one that was accepted.
        ASSERT_TRUE(Common().isShowMgsPopup());
        Common().BtnClick_MsgOK();
        Frames(2);
    }

    ShopServices services;
};

}  // namespace

// ---- close and save ----

TEST_F(ThemeShopTest, CloseAndSaveWithoutChangeStillSavesAndHidesButLogsNothing) {
    Open();
    // Deleted after the opening, so a file found later must have been written by the close.
    AppUtil::DeleteBinaryFile(AppDefine::SaveDataName::UserData);
    const int changes = User().Statistics.Cnt_ThemeChangeCount;
    // Signed in, an achievement could be sent if the close counted a change; the empty list below
    // therefore says something.
    services.signedIn = true;

    Shop().BtnClick_CloseSave();
    EXPECT_FALSE(Shop().gameObject().activeSelf());
    EXPECT_TRUE(AppUtil::ExistBinaryFile(AppDefine::SaveDataName::UserData)) << "the device save is written anyway";
    EXPECT_TRUE(services.items.empty());
    EXPECT_EQ(User().Statistics.Cnt_ThemeChangeCount, changes);
    EXPECT_TRUE(services.achievements.empty());
    EXPECT_EQ(platform::Preferences::GetInt("AC_CHANGETHEME"), 0);
}

// Each visit swaps both ids between 1 and 2, so front and back both change. That gives two log
// entries but raises the change count by one. AC_CHANGETHEME remembers that the achievement was
// sent, which keeps the third visit from sending it again.
TEST_F(ThemeShopTest, FrontAndBackChangedLogTwoUsesCountOneChangeAndUnlockTheAchievementOnceSignedIn) {
    // Comes back in each log entry as the sub log "move7".
    Playing().moveCount = 7;
    User().List_CardFrontSkin = {1, 2};
    User().List_CardBackSkin = {1, 2};
    struct Visit {
        const char* name;
        bool signedIn;
        int front, back;
        size_t achievementsAfter;
        int flagAfter;
    };
    const Visit visits[] = {
        {"signed out: no achievement", false, 2, 2, 0, 0},
        {"signed in: the first change unlocks it", true, 1, 1, 1, 1},
        {"signed in again: never twice", true, 2, 2, 1, 1},
    };
    int changes = User().Statistics.Cnt_ThemeChangeCount;
    int cloudChanges = User().Cloud_Statistics.Cnt_ThemeChangeCount;
    for (const Visit& v : visits) {
        SCOPED_TRACE(v.name);
        services.signedIn = v.signedIn;
        // Only the item log is cleared for each visit. The achievements add up across visits, as
        // the third one must still find exactly one.
        services.items.clear();
        Open();
        // The preview ids are set directly, without tapping cells; they are what
        // BtnClick_CloseSave takes the choice from.
        Shop().preId_CardFront = v.front;
        Shop().preId_CardBack = v.back;
        Shop().BtnClick_CloseSave();

        // The front is logged before the back. The entries are read by index below, so the test
        // must stop here if one is missing.
        ASSERT_EQ(services.items.size(), 2u);
        EXPECT_EQ(services.items[0].type, "theme_card_front");
        EXPECT_EQ(services.items[0].sub, std::to_string(v.front));
        EXPECT_EQ(services.items[1].type, "theme_card_back");
        EXPECT_EQ(services.items[1].sub, std::to_string(v.back));
        for (const auto& item : services.items) {
            EXPECT_EQ(item.trans, "use");
            EXPECT_EQ(item.log, "theme");
            EXPECT_EQ(item.subLog, "move7");
        }
        // The pre-increment carries the expected value on to the next visit. The device's count
        // and the cloud's must rise together.
        EXPECT_EQ(User().Statistics.Cnt_ThemeChangeCount, ++changes);
        EXPECT_EQ(User().Cloud_Statistics.Cnt_ThemeChangeCount, ++cloudChanges);
        EXPECT_EQ(services.achievements.size(), v.achievementsAfter);
        EXPECT_EQ(platform::Preferences::GetInt("AC_CHANGETHEME"), v.flagAfter);
        EXPECT_EQ(Saved().Selected_CardBackSkin, v.back);
    }
    EXPECT_EQ(services.achievements.front(), ZAV::Achievements::PlatformId("first_theme_change"));
}

TEST_F(ThemeShopTest, LeavingWithoutSaveDropsThePreviewAndReopeningStartsFromTheStoredChoice) {
    User().List_CardBackSkin = {1, 2};
    Open();
    SelectTab(Tab::CardBack);
    // The tap moves only the preview id to 2. The stored choice stays 1, since the plain Close
    // that follows does not save.
    Click(&CellOf<Ctr_ThemeItemCardBack>(2)->gameObject());
    EXPECT_EQ(Shop().preId_CardBack, 2);
    Close();
    EXPECT_EQ(User().Selected_CardBackSkin, 1);

    Open();
    // Opening starts over: the tab is the front again although the back was last in use, and the
    // preview id returns from 2 to the stored 1.
    EXPECT_EQ(Shop().NowTab, Tab::CardFront);
    EXPECT_EQ(Shop().preId_CardBack, 1);
}

// ---- what each price type lists and shows ----

TEST_F(ThemeShopTest, PriceTypesListAndMarkPerKind) {
    // The rows of the three kinds all go to type 0 first, so during the loop only the row at index
    // 2 differs.
    for (auto& row : Data().TableDataList_CardFrontSkin) row.price_type = 0;
    for (auto& row : Data().TableDataList_CardBackSkin) row.price_type = 0;
    for (auto& row : Data().TableDataList_GameBgSkin) row.price_type = 0;
    // Skin 3 of each kind takes each price type in turn.
    struct Case {
        int price;
        bool listedFrontBack, listedBg;
        bool locked, ads, ownedAfterDraw;
    };
    // Types 0 and 1 are listed, unlocked, and owned once drawn. Type 2 is listed as locked with
    // the ads mark. Type 3 is left out for fronts and backs, but a background of that type is
    // listed, locked and without the ads mark.
    const Case cases[] = {
        {0, true, true, false, false, true},
        {1, true, true, false, false, true},
        {2, true, true, true, true, false},
        {3, false, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("price type " + std::to_string(c.price));
        Data().TableDataList_CardFrontSkin[2].price_type = c.price;
        Data().TableDataList_CardBackSkin[2].price_type = c.price;
        Data().TableDataList_GameBgSkin[2].price_type = c.price;
        const int frontId = Data().TableDataList_CardFrontSkin[2].card_front_skin_id;
        const int backId = Data().TableDataList_CardBackSkin[2].card_back_skin_id;
        const int bgId = Data().TableDataList_GameBgSkin[2].game_bg_skin_id;
        // Reset in each turn, because drawing a cell of type 0 or 1 adds its skin to the player's
        // list and the next case would find it owned already.
        User().List_CardFrontSkin = {1};
        User().List_CardBackSkin = {1};
        User().List_GameBgSkin = {1};
        Open();

        // When a skin is rightly absent, the ASSERT passes on null and the lambda returns before
        // reading a mark. isOwned is a callable because each kind keeps its own list of owned ids.
        auto check = [&](auto* cell, bool listed, auto isOwned) {
            ASSERT_EQ(cell != nullptr, listed);
            if (!cell) return;
            EXPECT_EQ(Active(cell->Obj_NotCollect), c.locked);
            EXPECT_EQ(Active(cell->Obj_Ads), c.ads);
            EXPECT_FALSE(Active(cell->Obj_Selected));
            EXPECT_EQ(isOwned(), c.ownedAfterDraw);
        };
        auto owns = [](const std::vector<int32_t>& list, int id) {
            return std::find(list.begin(), list.end(), id) != list.end();
        };
        {
            // No tab is selected for the fronts, since each opening starts on them.
            SCOPED_TRACE("front");
            check(CellOf<Ctr_ThemeItemCardFront>(frontId), c.listedFrontBack,
                  [&] { return owns(User().List_CardFrontSkin, frontId); });
        }
        SelectTab(Tab::CardBack);
        {
            SCOPED_TRACE("back");
            check(CellOf<Ctr_ThemeItemCardBack>(backId), c.listedFrontBack,
                  [&] { return owns(User().List_CardBackSkin, backId); });
        }
        SelectTab(Tab::GameBg);
        {
            SCOPED_TRACE("background");
            check(CellOf<Ctr_ThemeItemGameBg>(bgId), c.listedBg, [&] { return owns(User().List_GameBgSkin, bgId); });
        }
        // Closed so that the next case's opening draws the changed rows afresh.
        Close();
    }
}

// The draw that grants the skin leaves Obj_Selected off even though preId_CardBack already names
// it; only the following RefreshUi turns the mark on. Code that draws a free skin once must not
// count on seeing it selected.
TEST_F(ThemeShopTest, AFreeSkinIsOwnedWhenFirstDrawnAndShowsSelectedFromTheNextRefresh) {
    User().List_CardBackSkin = {1};
    Data().TableDataList_CardBackSkin[1].price_type = 0;
    const int id = Data().TableDataList_CardBackSkin[1].card_back_skin_id;
    Open();
    Shop().preId_CardBack = id;  // as if chosen before its cell was first drawn
    SelectTab(Tab::CardBack);
    // The refresh that adds it shows it owned but not selected...
    Ctr_ThemeItemCardBack* cell = CellOf<Ctr_ThemeItemCardBack>(id);
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(theme_kind::IsOwned<theme_kind::Back>(id));
    EXPECT_FALSE(Active(cell->Obj_Selected));
    EXPECT_FALSE(Active(cell->Obj_NotCollect));
    // ...and the next one selected. It is saved with the next save.
    Shop().RefreshUi();
    EXPECT_TRUE(Active(CellOf<Ctr_ThemeItemCardBack>(id)->Obj_Selected));
}

TEST_F(ThemeShopTest, CardAnimationsListOnlyTheirGameTypeShowNoMarkAndLogNoTabEvent) {
    // One row gets another game type, and exactly that one must be missing, hence size() - 1 cells
    // below.
    Data().TableDataList_CardAnimation[1].game_type = "Kestra";
    Open();
    // The opening has logged the front tab. That entry is dropped, so an empty list speaks for the
    // animation tab alone.
    services.tabEvents.clear();
    SelectTab(Tab::CardAnimation);
    EXPECT_TRUE(services.tabEvents.empty());
    const auto cells = Cells<Ctr_ThemeItemCardAni>();
    EXPECT_EQ(cells.size(), Data().TableDataList_CardAnimation.size() - 1);
    for (auto* cell : cells) {
        EXPECT_FALSE(Active(cell->Obj_Ads));
        EXPECT_FALSE(Active(cell->Obj_NotCollect));
        EXPECT_FALSE(Active(cell->Obj_Selected));
        Click(&cell->gameObject());
    }
    EXPECT_TRUE(Shop().gameObject().activeSelf());
    EXPECT_EQ(Shop().NowTab, Tab::CardAnimation);
}

TEST_F(ThemeShopTest, EachOpeningLogsTheFrontTabOnceAndOtherTabsOnTheirSelection) {
    Open();
    EXPECT_EQ(services.tabEvents, std::vector<std::string>({"theme_card_front"}));
    SelectTab(Tab::CardBack);
    SelectTab(Tab::GameBg);
    Close();
    Open();
    // Four entries from two openings: front at the first, back and background when selected, front
    // again at the second. Putting the toggles back on reopening must not log the front twice.
    EXPECT_EQ(services.tabEvents, std::vector<std::string>({"theme_card_front", "theme_card_back",
                                                           "theme_card_background", "theme_card_front"}));
    EXPECT_EQ(Shop().NowTab, Tab::CardFront);
    // The toggles are checked besides NowTab, since the background was the last tab and its toggle
    // has to go off as well.
    EXPECT_TRUE(Shop().List_ToggleCardFront.front()->isOn());
    EXPECT_FALSE(Shop().List_ToggleCardBG.front()->isOn());
}

// ---- gift marks ----

TEST_F(ThemeShopTest, TheFirstTapOnAGiftSkinClearsThatKindsGiftMarksOnly) {
    // Rows with price type 1: front 2, back 2, background 2.
    struct Kind {
        const char* name;
        Tab tab;
        std::string_view key;
    };
    const Kind kinds[] = {{"front", Tab::CardFront, Keys::GiftFrontTouch},
                          {"back", Tab::CardBack, Keys::GiftBackTouch},
                          {"background", Tab::GameBg, Keys::GiftBGTouch}};
    Open();
    // Selects the tab before looking, because the list holds the cells of one tab at a time. The
    // loop leans on this: the click after giftShown lands on a cell of the tab just selected.
    auto giftShown = [&](Tab tab) {
        SelectTab(tab);
        switch (tab) {
        case Tab::CardFront: return Active(CellOf<Ctr_ThemeItemCardFront>(2)->Obj_Gift);
        case Tab::CardBack: return Active(CellOf<Ctr_ThemeItemCardBack>(2)->Obj_Gift);
        default: return Active(CellOf<Ctr_ThemeItemGameBg>(2)->Obj_Gift);
        }
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(kinds[i].name);
        EXPECT_TRUE(giftShown(kinds[i].tab));
        switch (kinds[i].tab) {
        case Tab::CardFront: Click(&CellOf<Ctr_ThemeItemCardFront>(2)->gameObject()); break;
        case Tab::CardBack: Click(&CellOf<Ctr_ThemeItemCardBack>(2)->gameObject()); break;
        default: Click(&CellOf<Ctr_ThemeItemGameBg>(2)->gameObject()); break;
        }
        // Each kind has its own key, so 1 here says nothing about the other two.
        EXPECT_EQ(platform::Preferences::GetInt(kinds[i].key), 1);
        EXPECT_FALSE(giftShown(kinds[i].tab));
        // Only the kinds still to come are checked, as earlier ones are cleared already: after the
        // front these are back and background, after the back just the background, after the
        // background none.
        for (size_t j = i + 1; j < 3; ++j) EXPECT_TRUE(giftShown(kinds[j].tab)) << kinds[j].name << " keeps its mark";
    }
}

// ---- unlocking by rewarded ads ----

TEST_F(ThemeShopTest, ABackUnlockedByThreeAdsCountsThenIsOwnedSelectedAndSaved) {
    auto& row = Data().TableDataList_CardBackSkin[2];
    // Price type 2 gives the cell its ads mark and unlock type 1 makes it WatchAD. UnlockValue is
    // the number of ads needed, the 3 in "1/3".
    row.price_type = 2;
    row.unlock_type = 1;
    row.UnlockValue = 3;
    const int id = row.card_back_skin_id;
    const int adsBefore = Data().Data_AdsCount.Cnt_AdCardBackSkin;
    Open();
    SelectTab(Tab::CardBack);

    // One round is tap, OK, ad and redraw. After two rounds the skin is still locked at 2 of 3;
    // the third stands outside the loop because it ends in ownership.
    const char* progress[] = {"1/3", "2/3"};
    for (const char* expected : progress) {
        SCOPED_TRACE(expected);
        Click(&CellOf<Ctr_ThemeItemCardBack>(id)->gameObject());
        ConfirmPrompt();
        // Looked up again after the ad: the cells come from a pool, and the redraw may have given
        // this skin another one.
        Ctr_ThemeItemCardBack* cell = CellOf<Ctr_ThemeItemCardBack>(id);
        EXPECT_EQ(cell->m_UnlockThemeCardBack->lbl_AdProgress->text(), expected);
        EXPECT_TRUE(Active(cell->Obj_Ads));
        EXPECT_FALSE(theme_kind::IsOwned<theme_kind::Back>(id));
    }
    Click(&CellOf<Ctr_ThemeItemCardBack>(id)->gameObject());
    ConfirmPrompt();
    // The prompt was closed by ConfirmPrompt; the box up now is the success message.
    EXPECT_EQ(Common().lbl_msgText->text(), CommonUi::GetLocalizeTextCheckString("KEY_CODE_SUCCESS_REWARD_ADS"));
    Common().BtnClick_MsgOK();

    Ctr_ThemeItemCardBack* cell = CellOf<Ctr_ThemeItemCardBack>(id);
    EXPECT_TRUE(theme_kind::IsOwned<theme_kind::Back>(id));
    // The last ad also previews the skin, without a further tap on its cell.
    EXPECT_EQ(Shop().preId_CardBack, id);
    EXPECT_TRUE(Active(cell->Obj_Selected));
    EXPECT_FALSE(Active(cell->Obj_Ads));
    EXPECT_EQ(Shop().List_previewItemCardBack.front()->nowSkinData->card_back_skin_id, id);
    EXPECT_EQ(LocalSettings::GetCardBackThemeCount(id), 3);
    EXPECT_EQ(Data().Data_AdsCount.Cnt_AdCardBackSkin, adsBefore + 3) << "counted as card-back ads (type 0)";
    // Owned and saved at once, though the choice itself waits for close-and-save.
    const auto saved = Saved();
    EXPECT_NE(std::find(saved.List_CardBackSkin.begin(), saved.List_CardBackSkin.end(), id),
              saved.List_CardBackSkin.end());
    EXPECT_EQ(saved.Selected_CardBackSkin, 1);
    // back() needs at least one entry. The last one must be the unlock, logged as a "get" paid by
    // an ad.
    ASSERT_FALSE(services.items.empty());
    EXPECT_EQ(services.items.back().trans, "get");
    EXPECT_EQ(services.items.back().type, "theme_card_back");
    EXPECT_EQ(services.items.back().log, "ad");
    EXPECT_EQ(services.items.back().subLog, "menu_theme");
    EXPECT_EQ(services.adsShown, 3);
}

TEST_F(ThemeShopTest, AFailedAdShowsTheFailureAndCountsNothing) {
    auto& row = Data().TableDataList_CardFrontSkin[0];
    row.price_type = 2;
    row.unlock_type = 1;
    row.UnlockValue = 3;
    const int id = row.card_front_skin_id;
    // Emptied so that the first front is locked; a tap on an owned skin would preview it instead
    // of offering an ad.
    User().List_CardFrontSkin.clear();
    services.adPays = false;
    const int adsBefore = Data().Data_AdsCount.Cnt_AdCardFrontSkin;
    Open();
    Click(&CellOf<Ctr_ThemeItemCardFront>(id)->gameObject());
    ConfirmPrompt();

    // The ad was started and counts as shown. What must not move is the skin's progress and the
    // player's ad count.
    EXPECT_EQ(services.adsShown, 1);
    EXPECT_EQ(Common().lbl_msgText->text(), CommonUi::GetLocalizeTextCheckString("KEY_CODE_FAILUR_REWARD_ADS"));
    // The loading cover has to go after a failure too, or it would stay over the shop.
    EXPECT_FALSE(Active(Common().Pan_SystemLoading));
    EXPECT_EQ(LocalSettings::GetCardFrontThemeCount(id), 0);
    EXPECT_EQ(Data().Data_AdsCount.Cnt_AdCardFrontSkin, adsBefore);
    EXPECT_EQ(CellOf<Ctr_ThemeItemCardFront>(id)->m_UnlockThemeCardFront->lbl_AdProgress->text(), "0/3");
    // No ads_end may follow when the ad does not pay.
    EXPECT_EQ(services.adEvents, std::vector<std::string>({"ads_imps", "ads_start"}));
}

TEST_F(ThemeShopTest, SayingNoToTheAdPromptChangesNothing) {
    const auto& row = Data().TableDataList_CardBackSkin[2];  // ads, 2 to unlock
    // The row is used as the table ships it. If it stops being unlocked by ads, the test ends here
    // and not at a missing prompt.
    ASSERT_EQ(row.UnlockType(), AppDefine::ECardUnlockType::WatchAD);
    Open();
    SelectTab(Tab::CardBack);
    Click(&CellOf<Ctr_ThemeItemCardBack>(row.card_back_skin_id)->gameObject());
    ASSERT_TRUE(Common().isShowMgsPopup());
    Common().BtnClick_MsgNo();
    Frames(2);
    EXPECT_EQ(services.adsShown, 0);
    EXPECT_EQ(LocalSettings::GetCardBackThemeCount(row.card_back_skin_id), 0);
}

// Only a skin unlocked by ads is offered one; the ads of a background
// unlocked any other way would be counted and never unlock it.
TEST_F(ThemeShopTest, OnlyASkinUnlockedByAdsIsOfferedAnAd) {
    struct Case {
        const char* name;
        Tab tab;
        int unlockType;
        bool offered;
    };
    const Case cases[] = {
        {"background by ads", Tab::GameBg, 1, true},
        {"background with no unlock", Tab::GameBg, 0, false},
        {"background by tier", Tab::GameBg, 2, false},
        {"back by tier", Tab::CardBack, 2, false},
        {"back by ads", Tab::CardBack, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Data().TableDataList_GameBgSkin[2].unlock_type = c.unlockType;
        Data().TableDataList_CardBackSkin[2].unlock_type = c.unlockType;
        // Set high so that the back stays locked in the tier case. Were it reached, the skin could
        // be owned, and no prompt would appear for a different reason.
        Data().TableDataList_CardBackSkin[2].UnlockValue = 99;
        Open();
        SelectTab(c.tab);
        platform::GameObject* cell =
            c.tab == Tab::GameBg
                ? &CellOf<Ctr_ThemeItemGameBg>(Data().TableDataList_GameBgSkin[2].game_bg_skin_id)->gameObject()
                : &CellOf<Ctr_ThemeItemCardBack>(Data().TableDataList_CardBackSkin[2].card_back_skin_id)->gameObject();
        Click(cell);
        EXPECT_EQ(Common().isShowMgsPopup(), c.offered);
        // Takes away a prompt that came up; the next case would otherwise find it and count it as
        // its own.
        Common().HideMsgPopup();
        Close();
    }
}

// ---- tier skins ----

TEST_F(ThemeShopTest, ATierSkinShowsNewUntilItsCellIsTappedAndTheMenusRecount) {
    auto& rows = Data().TableDataList_CardBackSkin;
    // Takes the first back that ships with a tier unlock, wherever it stands in the table. Its
    // value is then set to 2 to match the tier given below.
    auto tierRow = std::find_if(rows.begin(), rows.end(),
                                [](const auto& r) { return r.UnlockType() == AppDefine::ECardUnlockType::Tier; });
    ASSERT_NE(tierRow, rows.end());
    auto& row = *tierRow;
    row.UnlockValue = 2;
    const int id = row.card_back_skin_id;
    Data().Data_User.Tier_Exp.SetNumber(3);  // tier 2
    auto& manager = ZAV::Common::GameManager::Instance();
    manager.CheckNewThemeBackNotice();  // the bottom bar's refresh grants it
    ASSERT_TRUE(theme_kind::IsOwned<theme_kind::Back>(id));
    // The rest of the test is about the count going to zero, so it has to be above zero here.
    ASSERT_GT(manager.NotiCardBackThemeCount, 0);
    // HUD and options panel are refreshed by explicit calls before the tap. None follows the tap,
    // so the tap itself has to bring both up to date.
    screens.hud->RefreshThemeNotiIcon();
    ASSERT_FALSE(screens.hud->Obj_Option_Notify.empty());
    EXPECT_TRUE(screens.hud->Obj_Option_Notify.front()->activeSelf());
    Ctr_OptionUi& options = *screens.options.option;
    options.RefreshThemeNotiIcon();
    ASSERT_NE(options.Obj_ThemeNotice, nullptr);
    EXPECT_TRUE(options.Obj_ThemeNotice->activeSelf());
    Open();
    EXPECT_TRUE(Active(Shop().List_ObjNotiCardBack.front()));
    SelectTab(Tab::CardBack);
    Ctr_ThemeItemCardBack* cell = CellOf<Ctr_ThemeItemCardBack>(id);
    EXPECT_TRUE(Active(cell->m_UnlockThemeCardBack->Obj_New));
    EXPECT_TRUE(Active(cell->m_UnlockThemeCardBack->Obj_Tier));

    // This one tap marks the skin as clicked, recounts the notices, puts out the marks in shop,
    // HUD and options panel, and previews the skin.
    Click(&cell->gameObject());
    EXPECT_EQ(LocalSettings::GetCardBackThemeNotiClicked(id), 1);
    // Zero, not just one less: at this tier the tapped skin must be the only new back.
    EXPECT_EQ(manager.NotiCardBackThemeCount, 0);
    EXPECT_FALSE(Active(Shop().List_ObjNotiCardBack.front()));
    for (const platform::GameObject* dot : screens.hud->Obj_Option_Notify)
        EXPECT_FALSE(dot->activeSelf()) << "the HUD's theme notice is recounted too";
    EXPECT_FALSE(options.Obj_ThemeNotice->activeSelf()) << "and the options panel's";
    EXPECT_EQ(Shop().preId_CardBack, id) << "an owned skin is previewed by the same tap";
    EXPECT_FALSE(Active(CellOf<Ctr_ThemeItemCardBack>(id)->m_UnlockThemeCardBack->Obj_New));
}

TEST_F(ThemeShopTest, ATierSkinNotYetReachedShowsItsTierLockedAndNoNew) {
    Data().Data_User.Tier_Exp.SetNumber(0);  // tier 1
    const auto& row = Data().TableDataList_CardFrontSkin;
    // Stays 0 if no front unlocks by tier, which stops the test below. The loop keeps the last
    // such row, and the test presumes that it needs more than tier 1.
    int id = 0;
    for (const auto& r : row)
        if (r.UnlockType() == AppDefine::ECardUnlockType::Tier) id = r.card_front_skin_id;
    ASSERT_NE(id, 0);
    Open();
    Ctr_ThemeItemCardFront* cell = CellOf<Ctr_ThemeItemCardFront>(id);
    EXPECT_TRUE(Active(cell->Obj_NotCollect));
    EXPECT_TRUE(Active(cell->m_UnlockThemeCardFront->Obj_Tier));
    EXPECT_FALSE(Active(cell->m_UnlockThemeCardFront->Obj_New));
    Click(&cell->gameObject());
    EXPECT_FALSE(Common().isShowMgsPopup()) << "a tier skin is never offered an ad";
    EXPECT_NE(Shop().preId_CardFront, id);
}

// ---- the opening ----

TEST_F(ThemeShopTest, OpeningIsRefusedDuringATutorialDealAndDuringAStageClear) {
    struct Case {
        const char* name;
        AppDefine::GameMode mode;
        InGameMgr::GameState state;
        bool opens, message;
    };
    // A tutorial refuses with a message while playing and while dealing, a clear refuses without
    // one. The last two rows show that neither a deal in play nor the tutorial mode is enough on
    // its own.
    const Case cases[] = {
        {"tutorial in play", AppDefine::GameMode::Tutorial, InGameMgr::GameState::PLAYING, false, true},
        {"tutorial dealing", AppDefine::GameMode::Tutorial, InGameMgr::GameState::MAKING, false, true},
        {"stage clear", AppDefine::GameMode::LevelChallenge, InGameMgr::GameState::CLEAR, false, false},
        {"level in play", AppDefine::GameMode::LevelChallenge, InGameMgr::GameState::PLAYING, true, false},
        {"tutorial at rest", AppDefine::GameMode::Tutorial, InGameMgr::GameState::IDLE, true, false},
    };
    // Put back at the end, so the tear-down does not run in the state of the last case.
    const auto state = Game().NowGameState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Playing().NowGameMode = c.mode;
        Game().SetNowGameState(c.state);
        // Activated directly, since Open asserts that the shop stays open.
        Shop().gameObject().SetActive(true);
        Frames(1);
        EXPECT_EQ(Shop().gameObject().activeSelf(), c.opens);
        EXPECT_EQ(Common().isShowMgsPopup(), c.message);
        Common().HideMsgPopup();
        Shop().gameObject().SetActive(false);
    }
    Game().SetNowGameState(state);
}

TEST_F(ThemeShopTest, TheHudThemeButtonOpensTheShop) {
    platform::GameObject* button = nullptr;
    // Goes by the parent's name. The options panel has a Theme row with a button of its own, and
    // the loop keeps the last match, so this relies on that panel being hidden.
    for (auto* b : platform::FindObjectsOfType<platform::Button>(false))
        if (b->transform().parent() && b->transform().parent()->gameObject().name() == "Theme")
            button = &b->gameObject();
    ASSERT_NE(button, nullptr);
    Click(button);
    Frames(2);
    EXPECT_TRUE(Shop().gameObject().activeSelf());
}

// ---- pooling ----

TEST_F(ThemeShopTest, TabChangesAfterTheFirstShowingOfEachListMakeNoCell) {
    Open();
    // Each of the four lists is filled once here, with the front last. From then on the number of
    // cells made must stand still.
    for (Tab tab : {Tab::CardBack, Tab::GameBg, Tab::CardAnimation, Tab::CardFront}) SelectTab(tab);
    const int made = Shop().CellsCreated();
    EXPECT_GT(made, 0);
    // Twelve more tab changes in another order, followed by a reopening, must all be served by the
    // cells that exist already.
    for (int round = 0; round < 3; ++round)
        for (Tab tab : {Tab::GameBg, Tab::CardBack, Tab::CardAnimation, Tab::CardFront}) SelectTab(tab);
    Close();
    Open();
    EXPECT_EQ(Shop().CellsCreated(), made);
    // Both layouts are filled: the landscape list holds the same cells.
    EXPECT_EQ(Shop().RTR_ContentCard_Landscape->childCount(), Shop().RTR_ContentCard->childCount());
}

// ---- backgrounds by tier ----

// Nothing grants a background by tier, so none ships, and one read is reported.
TEST_F(ThemeShopTest, NoBackgroundShipsUnlockedByTierAndOneReadIsLogged) {
    // Comes before the test changes a row, so it checks the table as it ships.
    for (const auto& row : Data().TableDataList_GameBgSkin)
        EXPECT_NE(row.UnlockType(), AppDefine::ECardUnlockType::Tier) << "background " << row.game_bg_skin_id;
    auto& row = Data().TableDataList_GameBgSkin.back();
    row.unlock_type = 2;
    row.UnlockValue = 3;
    Open();
    // Opening the shop draws the fronts only. The error belongs to drawing the backgrounds, so it
    // must not be there before their tab is selected.
    EXPECT_FALSE(log.HasError("unlocks by tier"));
    SelectTab(Tab::GameBg);
    EXPECT_TRUE(log.HasError("background " + std::to_string(row.game_bg_skin_id) + " unlocks by tier"));
    // The reported background is still listed, but locked.
    EXPECT_TRUE(Active(CellOf<Ctr_ThemeItemGameBg>(row.game_bg_skin_id)->Obj_NotCollect));
}

// ---- the result screen's gift notice ----

TEST_F(ThemeShopTest, TheFirstResultScreensGiftNoticeGoOpensTheShopAndTheChainGoesOnAfterIt) {
    platform::Preferences::SetInt(Keys::PREREGISTRATION, 0);
    // The mode is held by the game and by the playing data; both are set so that they agree.
    Game().NowGameMode = AppDefine::GameMode::WinningDeal;
    Playing().NowGameMode = AppDefine::GameMode::WinningDeal;
    Playing().isClearProcessed = true;
    Game().SetNowGameState(InGameMgr::GameState::CLEAR);
    Data().Data_User.Tier_Exp.SetNumber(1);
    screens.result->SetResultData(Data().NowUserTier(), 1, false, false, false, false, false);
    screens.result->gameObject().SetActive(true);
    // The notice comes up by itself some time after the result screen opens, hence the long limit.
    ASSERT_TRUE(RunUntil([&] { return Common().isShowMgsPopup(); }, 900)) << "no gift notice";
    EXPECT_TRUE(Active(Common().Pan_GiftArrivedContent));

    Common().BtnClick_MsgOK();  // "Go"
    Frames(2);
    ASSERT_TRUE(Shop().gameObject().activeSelf()) << "the gift's Go opens the theme shop";
    // Compared only for being the same or not, so the test does not depend on which phase this is.
    // It must hold for 30 frames with the shop open and then change within the next wait.
    const auto phase = screens.result->postPhase;
    Frames(30);
    EXPECT_EQ(screens.result->postPhase, phase) << "the chain waits while the shop is open";
    Shop().BtnClick_CloseSave();
    ASSERT_TRUE(RunUntil([&] { return screens.result->postPhase != phase; }, 120));
}

// ---- taps as a person makes them ----

TEST_F(ThemeShopTest, TapsOnTheScreenReachTheTabsTheCellsAndTheSaveButton) {
    User().List_CardBackSkin = {1, 2};
    Open();
    // Corners 0 and 2 lie opposite each other, so their average is the centre: x values of 100 and
    // 300 give 200. The tap goes in as input at that point and has to find its widget by position.
    auto tapOn = [&](const platform::GameObject& widget) {
        auto* rect = widget.GetComponent<platform::RectTransform>();
        platform::Vector3 corners[4];
        rect->GetWorldCorners(corners);
        platform::Input::InjectTap({(corners[0].x + corners[2].x) / 2, (corners[0].y + corners[2].y) / 2});
        Frames(2);
    };
    tapOn(Shop().List_ToggleCardBack.front()->gameObject());
    ASSERT_EQ(Shop().NowTab, Tab::CardBack);
    tapOn(CellOf<Ctr_ThemeItemCardBack>(2)->gameObject());
    EXPECT_EQ(Shop().preId_CardBack, 2);
    platform::GameObject* save = nullptr;
    // Searched for once the shop is open, by the name of the button's object.
    for (auto* button : platform::FindObjectsOfType<platform::Button>(false))
        if (button->gameObject().name() == "BtnCloseSave") save = &button->gameObject();
    ASSERT_NE(save, nullptr);
    tapOn(*save);
    EXPECT_FALSE(Shop().gameObject().activeSelf());
    // Only the tap on the save button stores the choice; the tap on the cell had changed no more
    // than the preview.
    EXPECT_EQ(User().Selected_CardBackSkin, 2);
}
