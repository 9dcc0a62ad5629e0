// Hints: a see-through copy of a card (the ghost) flies to the waste and
// fades there, for every playable card of the layout in turn, or for the top
// stock card when none is playable; with neither, a toast says no move is
// left. Hints come from the HUD's button and, with automatic hints on, 20 s
// after the last tap on the board. The ghost is a pooled card view whose card
// lies in no pile: it never enters the snapshot or the three pile lists.

#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/define/PlayerPrefsKey.h"
#include "app/ui/CommonUi.h"
#include "app/ui/TweenAssetData.h"
#include "platform/core/Format.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/storage/Preferences.h"
#include "platform/tween/Completion.h"
#include "platform/tween/Shortcuts.h"
#include "play/CardCtr.h"
#include "play/InGameMgr.h"

using AppDefine::GameMode;

namespace {

constexpr float kAutoHintSeconds = 20.0f;

// The alpha of a fade `elapsed` seconds into `duration`; the end value once
// the fade is over (at once for a fade of no length).
float FadeAlpha(float from, float to, float elapsed, float duration) {
    if (duration <= 0 || elapsed >= duration) return to;
    return from + (to - from) * (elapsed / duration);
}

}  // namespace

void InGameMgr::OnClickShowHint() {
    if (NowGameState() != GameState::PLAYING || isHintShowing) return;
    AudioMgr::Instance().PlaySFX_Key("KEY_HINT_CLICK");
    AppDefine::GamePlayingData& playing = *AppDataMgr::Instance().Data_Playing;
    playing.countUseHint += 1;
    AppServices::Get().Log_item_inout("use", "game_item", "hint", "play",
                                      platform::Format("move{0}", playing.moveCount));
    ShowHint();
}

void InGameMgr::ShowHint() {
    // A hint falling due while one shows is skipped: the board holds one ghost.
    if (isHintShowing) return;
    if (listWasteCards.empty()) {
        ShowNoHint();
        return;
    }
    std::vector<CardCtr*> playable;
    for (CardCtr* card : listPlayCards)
        if (IsMatchWithWaste(card)) playable.push_back(card);
    if (!playable.empty()) {
        RestartTask(handleHint, ShowPlayAreaHint(std::move(playable)));
    } else if (!listStockCards.empty()) {
        RestartTask(handleHint, ShowStockHint());
    } else {
        ShowNoHint();
    }
}

CardCtr* InGameMgr::SpawnHintGhost(const AppDefine::CardData& look) {
    CardCtr* ghost = SpawnCard();
    ghost->transform().SetParent(pivotWaste);
    auto data = std::make_shared<AppDefine::CardData>();
    data->type = look.type;
    data->number = look.number;
    data->isFront = look.isFront;
    ghost->Init(data, true);
    ghost->DisableCollider();  // a tap goes to the board, which ends the hint
    ghost->SetSortingOrder(kHintOrder);
    cardHint = ghost;
    return ghost;
}

void InGameMgr::EndHint() {
    if (cardHint) {
        cardHint->HideHint();
        DespawnCard(cardHint);  // back in the pool at alpha 1
        cardHint = nullptr;
    }
    handleHint.Reset();
    isHintShowing = false;
}

// Flies the ghost from `from` to the waste origin, then fades it out.
platform::Task InGameMgr::FlyHintGhost(platform::Vector3 from, float moveDuration, float alphaFrom, float alphaTo,
                                       float fadeDuration) {
    CardCtr* ghost = cardHint;
    ghost->SetRendererAlpha(alphaFrom);
    ghost->ShowHint();
    ghost->transform().SetPosition(from);
    hintGhostMove =
        platform::tween::LocalMove(ghost->transform(), {0, 0, 0}, moveDuration).SetLink(ghost->gameObject().AliveToken());
    co_await platform::tween::Completion(hintGhostMove);
    for (float t = 0; t < fadeDuration; t += platform::Time::deltaTime()) {
        ghost->SetRendererAlpha(FadeAlpha(alphaFrom, alphaTo, t, fadeDuration));
        co_await platform::NextFrame();
    }
    ghost->SetRendererAlpha(0.0f);
    ghost->HideHint();
}

platform::Task InGameMgr::ShowPlayAreaHint(std::vector<CardCtr*> listHintCards) {
    isHintShowing = true;
    const TweenAssetData::HintPlay h = tweenAssetData ? tweenAssetData->hintPlay : TweenAssetData::HintPlay{};
    AppDefine::CardData faceUp;
    faceUp.isFront = true;
    SpawnHintGhost(faceUp);
    for (size_t i = 0; i < listHintCards.size(); ++i) {
        CardCtr* card = listHintCards[i];
        cardHint->data->type = card->data->type;
        cardHint->data->number = card->data->number;
        cardHint->Init(cardHint->data, true);
        cardHint->DisableCollider();
        cardHint->SetSortingOrder(kHintOrder);
        co_await FlyHintGhost(card->transform().position(), h.moveDuration, h.fadeoutAlphaFrom, h.fadeoutAlphaTo,
                              h.fadeoutDuration);
        if (i + 1 < listHintCards.size() && h.nextHintDelay > 0) co_await platform::WaitSeconds(h.nextHintDelay);
    }
    EndHint();
}

platform::Task InGameMgr::ShowStockHint() {
    isHintShowing = true;
    const TweenAssetData::HintStock h = tweenAssetData ? tweenAssetData->hintStock : TweenAssetData::HintStock{};
    const CardCtr* top = listStockCards.front();
    AppDefine::CardData faceDown;
    faceDown.type = top->data->type;
    faceDown.number = top->data->number;
    faceDown.isFront = false;  // the back, or the wild face for a wild card
    SpawnHintGhost(faceDown)->UpdateFace();
    co_await FlyHintGhost(top->transform().position(), h.moveDuration, h.fadeoutAlphaFrom, h.fadeoutAlphaTo,
                          h.fadeoutDuration);
    EndHint();
}

void InGameMgr::ShowNoHint() {
    if (TR_PopupUI_Root)
        for (int i = 0; i < TR_PopupUI_Root->childCount(); ++i)
            if (TR_PopupUI_Root->GetChild(i).gameObject().activeSelf()) return;
    if (CommonUi* common = CommonUi::Instance())
        common->ShowToastMSG(CommonUi::GetLocalizeTextCheckString("KEY_INGAME_NO_MORE_MOVE"));
}

void InGameMgr::StartAutoHintTimer() {
    KillAutoHintTimer();
    if (platform::Preferences::GetInt(AppDefine::PlayerPrefsKey::OptAutoHint_On, 0) == 0) return;
    if (NowGameMode == GameMode::Battle_PVP || NowGameMode == GameMode::Battle_Survival) return;
    handleAutoHintTimer = StartTask(SimpleTimer(kAutoHintSeconds, [this] {
        handleAutoHintTimer.Reset();
        if (NowGameState() == GameState::PLAYING) ShowHint();
        StartAutoHintTimer();
    }));
}

void InGameMgr::KillAutoHintTimer() {
    StopTask(handleAutoHintTimer);
    handleAutoHintTimer.Reset();
}

void InGameMgr::KillHint() {
    isHintShowing = false;
    StopTask(handleHint);
    handleHint.Reset();
    hintGhostMove.Kill();
    if (cardHint) {
        cardHint->HideHint();
        DespawnCard(cardHint);
        cardHint = nullptr;
    }
}
