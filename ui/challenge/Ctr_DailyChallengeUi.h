#pragma once
// The daily-challenge calendar: a month of day cells from which the player
// picks a day (this month up to today, all of last month, and a few days
// ahead after a rewarded ad), with the month's picture, its clears on a gauge
// toward the bronze, silver and gold trophies, the selected day's panel and
// the Play, Replay and Play-after-an-ad buttons. It reminds a player in a
// month's last week when last month still has open days. Today is the
// device's local date when the screen opens.

#include <functional>
#include <string>
#include <vector>

#include "app/tables/TableRows.h"
#include "app/ui/IPopupInterface.h"
#include "platform/core/DateTime.h"
#include "platform/scene/Component.h"

namespace platform {
class GameObject;
class Image;
class LocalizedText;
class RectTransform;
class Slider;
class Text;
class Transform;
}  // namespace platform

class Ctr_DailyChallengeItemDay;
class IRankingUi;

class Ctr_DailyChallengeUi : public platform::Component, public IPopupInterface {
public:
    static constexpr float kGaugeTime = 0.5f;  // seconds the gauge grows at opening
    static constexpr const char* kAdsLogType = "preopen_daily";

    platform::DateTime DateTime_Select;
    platform::DateTime DateTime_Today;
    // Makes a new day cell under the grid.
    std::function<Ctr_DailyChallengeItemDay&(platform::Transform& parent)> PRF_ItemDay;
    platform::Transform* TR_DayContent = nullptr;
    std::vector<platform::Image*> List_rImgBg;
    std::vector<platform::LocalizedText*> List_LZPSelectDate;
    std::vector<platform::LocalizedText*> List_LZPClearCount;
    std::vector<platform::LocalizedText*> List_LZPSelectDay;
    std::vector<platform::Text*> List_lblLastDay;
    std::vector<platform::Text*> List_lblCollectMonth;
    std::vector<platform::Slider*> List_SliderClearCollect;
    platform::RectTransform* RTR_Slider = nullptr;
    platform::RectTransform* RTR_SliderTrophyBronze = nullptr;
    platform::RectTransform* RTR_SliderTrophySilver = nullptr;
    platform::RectTransform* RTR_SliderTrophyGold = nullptr;
    std::vector<platform::GameObject*> List_ObjTodayCollect;
    std::vector<platform::GameObject*> List_ObjOtherCollect;
    std::vector<platform::GameObject*> List_ObjNonCollect;
    std::vector<platform::GameObject*> List_ObjDayInfoToday;
    std::vector<platform::GameObject*> List_ObjDayInfoOther;
    std::vector<platform::GameObject*> List_ObjBtnPlay;
    std::vector<platform::GameObject*> List_ObjBtnRePlay;
    std::vector<platform::GameObject*> List_ObjPlaying;
    platform::GameObject* Obj_BtnPlayAd = nullptr;
    AppDefine::Table_DailyChallengeData NowSelectData;
    IRankingUi* UI_RankingDaily = nullptr;  // the daily leaderboard panel (none in a bare screen)
    std::string adsKey_RvPlay;
    std::string ads_logType = kAdsLogType;
    bool isStart = false;
    bool isInitialRefresh = false;
    platform::GameObject* Obj_CheatClearMonthBtn = nullptr;
    platform::Image* Img_CheatClearToggleBtn = nullptr;
    int _cheatToggleValue = 0;

    void InitView();
    void RefreshUi();
    void ChangeDaySelect(int day);
    void BtnClick_MonthPreview();
    void BtnClick_MonthNext();
    void BtnClick_PlayReplay();
    void OnClickPlayAd();
    void ShowAdsAndPlay();
    void OnClickRanking();
    void OnClickCollection();
    bool IsPlayableDateTime(const platform::DateTime& dtCheck) const;
    void ShowDailyChallengeWontPlayable();
    // Developer controls (cheat mode only).
    void CHEAT_OnClickToggle();
    void CHEAT_OnClickClearMonth();
    // The scene's close control and the back key.
    void OnClickClose();
    void ClosePopup() override { OnClickClose(); }

    // The 42 cells in grid order.
    std::vector<Ctr_DailyChallengeItemDay*> Cells() const;
    // The selected day is one a rewarded ad opens (set by the last refresh).
    bool IsRvDaySelect() const { return isRvDaySelect_; }

protected:
    void Start() override;
    void OnEnable() override;

private:
    void OnAdResult(bool rewarded);
    void ShowMessage(const std::string& title, const std::string& text);
    void RefreshGrid(const platform::DateTime& first);
    void RefreshGauge(int clears, int days);
    void RefreshSelectedDay(int clearsTotal);
    void CHEAT_ToggleClear(const platform::DateTime& day);

    bool isRvDaySelect_ = false;
    bool playAdPending = false;  // an ad was asked for and has not answered yet
};
