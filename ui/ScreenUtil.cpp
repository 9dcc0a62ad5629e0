/*
 * Null-tolerant steps that screens take on their widgets, together with a few that read or change
 * the app's singletons. The list helpers skip empty entries, so a screen may hold widgets it never
 * built. The others look up AppDataMgr, InGameMgr or CommonUi on each call and keep no state here;
 * several fall back to a neutral answer when a singleton is missing.
 */
#include "ui/ScreenUtil.h"

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/ui/CommonUi.h"
#include "platform/core/Format.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Text.h"
#include "play/InGameMgr.h"
#include "ui/battle/TierProgress.h"

namespace screens {

void SetActive(platform::GameObject* object, bool active) {
    if (object) object->SetActive(active);
}

void SetActiveAll(const std::vector<platform::GameObject*>& list, bool active) {
    for (platform::GameObject* object : list) SetActive(object, active);
}

void SetTextAll(const std::vector<platform::Text*>& list, const std::string& text) {
    for (platform::Text* label : list)
        if (label) label->SetText(text);
}

void SetParameterAll(const std::vector<platform::LocalizedText*>& list, const std::string& name,
                     const std::string& value) {
    for (platform::LocalizedText* label : list) {
        if (label) label->SetParameter(name, value);
    }
}

void SetParametersAll(const std::vector<platform::LocalizedText*>& list, const platform::TranslationParams& params) {
    for (platform::LocalizedText* label : list) {
        if (!label) continue;
        for (const auto& [name, value] : params) label->SetParameter(name, value);
    }
}

bool IsOpen(const platform::GameObject* object) { return object && object->activeInHierarchy(); }

// The pointer is borrowed from Data_Playing, so callers must not delete it or keep it past a
// change of that data.
AppDefine::GamePlayingData* Snapshot() {
    if (!AppDataMgr::isExist()) return nullptr;
    return AppDataMgr::Instance().Data_Playing.get();
}

AppDefine::GameMode SnapshotMode() {
    const AppDefine::GamePlayingData* snapshot = Snapshot();
    return snapshot ? snapshot->NowGameMode : AppDefine::GameMode::None;
}

// Without an InGameMgr the state is UNKNOWN, which matches neither branch, so the screen stays
// open. A tutorial in CLEAR fails the first test and closes through the second, without the
// message.
bool CloseDuringTutorialOrClear(platform::GameObject& screen) {
    const InGameMgr* mgr = InGameMgr::Instance();
    const auto state = mgr ? mgr->NowGameState() : InGameMgr::GameState::UNKNOWN;
    if (SnapshotMode() == AppDefine::GameMode::Tutorial &&
        (state == InGameMgr::GameState::PLAYING || state == InGameMgr::GameState::MAKING)) {
        screen.SetActive(false);
        if (CommonUi* common = CommonUi::Instance())
            common->ShowMsgTextPopup("KEY_TUTORIAL_TITLE", "KEY_TUTORIAL_AFTER_COMPLETE", CommonUi::MsgButtonType::OK);
        return true;
    }
    if (state == InGameMgr::GameState::CLEAR) {
        screen.SetActive(false);
        return true;
    }
    return false;
}

void StartNextWinningDeal() {
    auto& level = AppDataMgr::Instance().Data_User.WinningDealLevel;
    const int taken = level.Number();
    // The next number is stored before the deal starts: with 7 stored, 8 is written and deal 7
    // begins.
    level.SetNumber(taken + 1);
    if (InGameMgr* mgr = InGameMgr::Instance()) mgr->NewWinningDeal(taken);
}

void ShowTierRow(const AppDefine::Table_TierLevelData& row, platform::Image* icon, platform::Text* name) {
    if (icon) icon->SetTexture(platform::render::SpriteLibrary::Instance().GetTexture(row.icon_path));
    if (name) name->SetText(TierProgress::DisplayName(row));
}

bool CheckBannerAdShow(platform::GameObject* bannerBackdrop, const std::string& logType) {
    AppServices& services = AppServices::Get();
    const bool hide = !services.isBannerLoaded() || !services.isInternetConnected();
    SetActive(bannerBackdrop, !hide);
    if (hide) return true;
    const std::string key = platform::Format("{0:yyyy-MM-dd HH:mm:ss}", services.Time_PST_now());
    // Both managers get the same key, and before ShowBannerAd, so the key is already in place when
    // the banner is asked for.
    if (InGameMgr* mgr = InGameMgr::Instance()) mgr->AdsKey_B = key;
    AppDataMgr::Instance().AdsKey_B = key;
    AppDataMgr::Instance().ShowBannerAd(true, logType);
    return false;
}

platform::Task WaitForDeactivate(platform::GameObject* goTarget, std::function<void()> OnFinished) {
    // The token is watched instead of the raw pointer, because the object may be destroyed between
    // frames. The loop tests it before touching goTarget. A null target leaves it empty, which
    // counts as expired, so OnFinished runs at once.
    std::weak_ptr<const bool> alive;
    if (goTarget) alive = goTarget->AliveToken();
    while (!alive.expired() && goTarget->activeInHierarchy()) co_await platform::NextFrame();
    if (OnFinished) OnFinished();
}

void ShowBanner(bool view, const std::string& logType) {
    if (AppDataMgr::isExist()) AppDataMgr::Instance().ShowBannerAd(view, logType);
}

}  // namespace screens
