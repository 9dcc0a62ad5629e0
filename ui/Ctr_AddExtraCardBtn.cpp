/*
 * Runs the extra-card button's pop-in and pop-out and passes one accepted click on. Awake puts the
 * button in the hidden pose, and Show and Hide each replace whatever sequence seqMovement still
 * holds. A click counts only between Show and Hide, and a second one is ignored until
 * ClearPendingClick or another Show resets pendingClick.
 */
#include "ui/Ctr_AddExtraCardBtn.h"

#include "app/audio/AudioMgr.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Shortcuts.h"
#include "play/InGameMgr.h"
#include "ui/ScreenUtil.h"

using screens::SetActive;
namespace tween = platform::tween;

void Ctr_AddExtraCardBtn::Awake() {
    platform::Transform& t = transform();
    platform::Vector3 p = t.localPosition();
    p.y = hidePosY;
    t.SetLocalPosition(p);
    t.SetLocalScale({0, 0, 0});
}

void Ctr_AddExtraCardBtn::Show(bool showAD, std::function<void()> onClick) {
    // Killed first, since a hide still running would pull the same transform back towards the
    // hidden pose.
    seqMovement.Kill();
    handlerOnClick = std::move(onClick);
    SetActive(Obj_BtnAD, showAD);
    SetActive(Obj_BtnNoAD, !showAD);
    pendingClick = false;
    isShow = true;

    platform::Transform& t = transform();
    seqMovement = tween::NewSequence();
    seqMovement.InsertCallback(0, [] { AudioMgr::Instance().PlaySFX_Key("KEY_EXTRACARD_OPEN"); });
    tween::Tween move = tween::LocalMoveY(t, showPosY, durationShow);
    tween::Tween scale = tween::Scale(t, 1.0f, durationShow);
    // A curve without keys leaves the tween's default ease in place.
    if (curveShowMove.length() > 0) move.SetEase(curveShowMove);
    if (curveShowScale.length() > 0) scale.SetEase(curveShowScale);
    seqMovement.Insert(0, move).Insert(0, scale);
    seqMovement.OnComplete([this] { seqMovement = {}; }).SetLink(gameObject().AliveToken());
}

void Ctr_AddExtraCardBtn::Hide() {
    seqMovement.Kill();
    // Dropped at once, not when the shrink ends, so clicks during the movement are refused.
    isShow = false;
    platform::Transform& t = transform();
    seqMovement = tween::NewSequence();
    seqMovement.Insert(0, tween::LocalMoveY(t, hidePosY, durationHide))
        .Insert(0, tween::Scale(t, 0.0f, durationHide))
        .OnComplete([this] { seqMovement = {}; })
        .SetLink(gameObject().AliveToken());
}

void Ctr_AddExtraCardBtn::OnClickAddExtraCard() {
    const InGameMgr* mgr = InGameMgr::Instance();
    if (!mgr || mgr->IsAllPlayCardUsed() || pendingClick || !isShow) return;
    // Set before the handler runs, so a handler that calls ClearPendingClick straight away is not
    // overruled afterwards.
    pendingClick = true;
    if (handlerOnClick) handlerOnClick();
}
