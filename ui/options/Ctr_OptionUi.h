#pragma once
// The options panel: four switches kept in the preferences (music, sound
// effects, automatic hints, advertising notifications), the sign-in to the
// games service with the merge of the cloud save and the hand-over of the
// guest's local ranks, the support mail, the privacy page, the banner area,
// the new-theme notice and the entries to the theme, statistics, language and
// how-to-play screens.
//
// Stored values: "OPTIONBGM" and "OPTIONSFX" 1 mean muted, "OPTIONAUTOHINT" 1
// means on, "OPTIONPUSH" 1 means the player agreed to advertising notices.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/define/AppDataMgrTypes.h"
#include "platform/core/DateTime.h"
#include "platform/scene/Component.h"
#include "ui/options/IThemeNoticeIcon.h"

namespace AppDefine {
struct RankCategoryData;
struct RankGroupData;
}  // namespace AppDefine

namespace platform {
class Button;
class GameObject;
class ScrollRect;
}  // namespace platform

class Ctr_OptionUi : public platform::Component, public IThemeNoticeIcon {
public:
    static constexpr const char* kLogType = "menu_option";
    static constexpr const char* kPrivacyPath = "/zav/ko/game_pp.html";
    // Settings: the product's title in the support mail, the policy web host.
    static constexpr const char* kSettingGameTitle = "ui.game_title";
    static constexpr const char* kSettingPolicyHost = "policy.host";
    // Told when no browser or no mail program took the link.
    static constexpr const char* kLinkFailedTerm = "KEY_TERM_LINK_FAILED";
    static constexpr const char* kMailFailedTerm = "KEY_OPTION_MAIL_FAILED";

    bool isStart = false;
    bool isPushChanged = false;   // the notification switch changed during this showing
    bool bannerAreaHide = false;  // no banner during this showing

    // Scene-wired.
    platform::GameObject* Obj_BannerArea = nullptr;
    std::vector<platform::GameObject*> List_ObjBgmOn, List_ObjBgmOff;
    std::vector<platform::GameObject*> List_ObjSfxOn, List_ObjSfxOff;
    std::vector<platform::GameObject*> List_ObjAutoHintOn, List_ObjAutoHintOff;
    std::vector<platform::GameObject*> List_ObjPushOn, List_ObjPushOff;
    std::vector<platform::GameObject*> List_ObjPlatformAOS, List_ObjPlatformIOS;
    std::vector<platform::Button*> List_BtnLogin;
    std::vector<platform::ScrollRect*> List_ScrollOption;
    platform::GameObject* Obj_PanStatistics = nullptr;
    platform::GameObject* Obj_ThemeNotice = nullptr;

    void CheckBannerAdShow();
    void RefreshUi();
    void RefreshThemeNotiIcon() override;

    void BtnClick_Bgm();
    void BtnClick_SFX();
    void BtnClick_AutoHint();
    void BtnClick_Push();
    void BtnClick_Login();
    void BtnClick_Customer();
    void BtnClick_Privacy();
    void BtnClick_Close();
    void OnClickTheme();
    void OnClickStatistics();
    void OnClickLanguage();
    void OnClickHowToPaly();

    // The steps of the sign-in.
    void SuccessLogin_Platform();
    platform::Task LoadDB_UserData();
    void UploadLocalRankCategory(AppDefine::RankCategoryData& category);
    void UploadLocalRankGroup(AppDefine::RankGroupData& group, AppDataMgrTypes::Rank_CategoryID categoryID,
                              AppDataMgrTypes::SortingDirection direction);
    void UserLoginComplete();
    platform::Task WaitForDeactivate(platform::GameObject* target, std::function<void()> onFinished);

    // The dated notice of the advertising choice (shown on Korean devices).
    static std::string PushToastText(bool agreed, const platform::DateTime& date);
    // The switch's stored value flipped and its effect applied; the new value.
    static int ToggleBgm();
    static int ToggleSfx();
    static int ToggleAutoHint();
    static int TogglePush();
    // The privacy page's address; empty (logged) without a policy host.
    static std::string PrivacyUrl();

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void ShowSwitch(std::string_view key, const std::vector<platform::GameObject*>& on,
                    const std::vector<platform::GameObject*>& off, bool onWhenOne);
    void DrawSwitches();
    // Shows `target`, hides the banner and brings it back once `target` is hidden.
    void OpenOverBanner(platform::GameObject* target);

    platform::TaskHandle loginTask_;
};
