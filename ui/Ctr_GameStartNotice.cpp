/*
 * Names the current game mode on a banner that slides in from the right, rests and slides out to
 * the left. ShowNotice chooses the caption from the session snapshot, stops a running banner, puts
 * the banner at its start position and plays one tween sequence, at whose end the caller's
 * callback runs. The sequence member is the shared state: OnEnable reads it to see whether a
 * banner is running, and StopSequence resets it for ShowNotice and ClearNotice.
 */
#include "ui/Ctr_GameStartNotice.h"

#include <string>

#include "app/data/AppDataMgr.h"
#include "platform/input/Screen.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Shortcuts.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/RectTransform.h"
#include "play/InGameMgr.h"
#include "ui/HudText.h"
#include "ui/ScreenUtil.h"

using AppDefine::GameMode;
using screens::SetActive;

namespace {

// The screen's width in the banner's own units: under a scaled canvas a
// pixel count would leave the banner partly on screen at its start.
float ScreenWidth(const platform::Transform& banner) {
    if (const auto* parent = dynamic_cast<const platform::RectTransform*>(banner.parent()))
        return parent->rect().width;
    return static_cast<float>(platform::Screen::width());
}

}  // namespace

void Ctr_GameStartNotice::OnEnable() {
    // An enable in the middle of a slide must not hide the running banner, so only an idle one is
    // hidden.
    if (!sequence.IsActive()) SetActive(Obj_Notice, false);
}

void Ctr_GameStartNotice::ChooseCaptions() {
    const AppDefine::GamePlayingData* snapshot = screens::Snapshot();
    const GameMode mode = snapshot ? snapshot->NowGameMode : GameMode::None;
    const int level = snapshot ? snapshot->NowLevel : 0;
    const bool hard = HudText::IsHardLevel(level);
    const InGameMgr* mgr = InGameMgr::Instance();
    SetActive(Obj_Tutorial, mode == GameMode::Tutorial);
    SetActive(Obj_LevelChallenge, mode == GameMode::LevelChallenge && !hard);
    SetActive(Obj_HardLevelChallenge, mode == GameMode::LevelChallenge && hard);
    SetActive(Obj_DailyChallenge, mode == GameMode::DailyChallenge);
    SetActive(Obj_WinningDeal, mode == GameMode::WinningDeal);
    // The battle caption follows the manager, not the snapshot's mode.
    SetActive(Obj_Battle, mgr && mgr->IsBattleMode());

    if (mode == GameMode::LevelChallenge) {
        if (LZP_Level) LZP_Level->SetParameter("LEVEL", std::to_string(level));
        if (LZP_HardLevel) LZP_HardLevel->SetParameter("LEVEL", std::to_string(level));
    }
    if (mode == GameMode::DailyChallenge && mgr && LZP_Day)
        for (const auto& [name, value] : HudText::DateParams(mgr->NowDailyTime)) LZP_Day->SetParameter(name, value);
}

void Ctr_GameStartNotice::ShowNotice(std::function<void()> OnFinished) {
    ChooseCaptions();
    // The old tween must stop before the banner is placed again, or both would move the same
    // object.
    StopSequence();
    if (!Obj_Notice) {
        // With no banner to slide, the callback runs at once so that the caller's flow still goes
        // on.
        if (OnFinished) OnFinished();
        return;
    }
    platform::Transform& banner = Obj_Notice->transform();
    const float width = ScreenWidth(banner);
    // With a width of 1080 the banner goes from x 1080 to 0 and on to -1080; the default timings
    // make that 0.35 + 0.8 + 0.35 = 1.5 seconds.
    banner.SetLocalPosition({width, 0, banner.localPosition().z});
    Obj_Notice->SetActive(true);

    sequence = platform::tween::NewSequence();
    sequence.Append(platform::tween::LocalMoveX(banner, 0, duration).SetEase(easeIn))
        .AppendInterval(interval)
        .Append(platform::tween::LocalMoveX(banner, -width, duration).SetEase(easeOut))
        .AppendCallback([this, OnFinished = std::move(OnFinished)] {
            SetActive(Obj_Notice, false);
            // Reset before the callback runs: a callback that calls ShowNotice stores a new
            // sequence here, which a later reset would wipe out.
            sequence = {};
            if (OnFinished) OnFinished();
        })
        .SetLink(gameObject().AliveToken());
}

void Ctr_GameStartNotice::ClearNotice() {
    StopSequence();
    SetActive(Obj_Notice, false);
}

void Ctr_GameStartNotice::StopSequence() {
    sequence.Kill(false);
    sequence = {};
}
