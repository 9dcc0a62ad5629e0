/*
 * Builds a playing card out of layered sprites, dresses it in the player's chosen skins, and
 * animates it between the layout, the stock and the waste. Init or Load gives the card its data;
 * RefreshSkin then picks the sprites and UpdateFace decides which of them show. Most moves follow
 * one pattern: cancel what runs, start a sequence in seqTween, and leave the final pose to its
 * OnKill, so a move cut short still ends in place. A serial number tells a finishing sequence
 * whether seqTween is still its own. The last three animations are instead returned to the caller,
 * and the suit sparkle runs apart in seqFx.
 */
#include "play/CardCtr.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/util/Debug.h"
#include "app/util/GameUtils.h"
#include "platform/core/Format.h"
#include "platform/core/Random.h"
#include "platform/input/BoxCollider2D.h"
#include "platform/input/LayerMask.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/ObjectMap.h"
#include "platform/tween/Shortcuts.h"
#include "platform/ui/SortingGroup.h"
#include "platform/ui/SpriteRenderer.h"
#include "platform/ui/UiTweens.h"
#include "play/InGameMgr.h"

namespace {

using platform::GameObject;
using platform::SpriteRenderer;
using platform::Transform;
using platform::Vector3;
namespace tween = platform::tween;

constexpr Vector3 kOrigin{0, 0, 0};
constexpr Vector3 kOne{1, 1, 1};

// Draw order of the parts inside the card's sorting group: glows behind the
// card, the face parts bottom to top, the back over the face, effects on top.
enum PartOrder : int {
    kHintOrder = -2,
    kWildGlowOrder = -1,
    // The parts from here on count up by one, so kBgOrder is 1 and kFxOrder is 8; a part inserted
    // between them moves the later ones up.
    kShadowOrder = 0,
    kBgOrder,
    kIconBgOrder,
    kIconOrder,
    kTypeOrder,
    kNumberOrder,
    kWildOrder,
    kBackOrder,
    kFxOrder,
};

SpriteRenderer& AddRenderer(GameObject& object, int order) {
    auto& renderer = object.AddComponent<SpriteRenderer>();
    renderer.sortingOrder = order;
    return renderer;
}

GameObject& AddPart(const char* name, Transform& parent) { return platform::CreateGameObject(name, &parent); }

// A child of the card showing one library sprite, tinted, hidden until asked for.
GameObject& AddEffect(const char* name, Transform& parent, const char* sprite, platform::Color tint, int order) {
    GameObject& object = AddPart(name, parent);
    auto& renderer = AddRenderer(object, order);
    renderer.SetSprite(platform::render::SpriteLibrary::Instance().GetSprite(sprite));
    renderer.SetColor(tint);
    object.SetActive(false);
    return object;
}

// Both overloads accept null, so a card with a part left unwired simply does not show it. This one
// switches the renderer alone; the other switches the whole object, children included.
void SetShown(SpriteRenderer* renderer, bool shown) {
    if (renderer) renderer->SetEnabled(shown);
}

void SetShown(GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

std::shared_ptr<const platform::render::Sprite> AtlasSprite(const std::string& atlas, const std::string& name) {
    return platform::render::SpriteLibrary::Instance().GetSprite(atlas, name);
}

}  // namespace

// ---- construction ----

CardCtr& CardCtr::Create(Transform* parent) {
    // The card's fields are plain pointers to components of this object and its children; nothing
    // here owns them separately. A new pointer field needs a line in RemapReferences too, or a
    // copy would go on driving the original's part.
    GameObject& root = platform::CreateGameObject("[Card]", parent);
    root.SetLayer(platform::LayerMask::kCard);
    auto& collider = root.AddComponent<platform::BoxCollider2D>();
    collider.size = {kWidth, kHeight};
    auto& group = root.AddComponent<platform::SortingGroup>();
    CardCtr& card = root.AddComponent<CardCtr>();
    card.boxCollider = &collider;
    card.sortingGroup = &group;

    Transform& t = root.transform();
    // The shadow is a sibling of the face, not its child, so a flip that squeezes the face has to
    // squeeze the shadow with a tween of its own.
    GameObject& shadow = AddPart("Shadow", t);
    AddRenderer(shadow, kShadowOrder).SetSprite(platform::render::SpriteLibrary::Instance().GetSprite("card_shadow"));
    card.trShadow = &shadow.transform();

    // The face parts hang under the background's object. BuildFlip scales that one transform, and
    // the icon, type, number, wild face and back all narrow with it.
    GameObject& face = AddPart("Face", t);
    card.rendererBG = &AddRenderer(face, kBgOrder);
    Transform& f = face.transform();
    card.rendererCardIconBG = &AddRenderer(AddPart("IconBG", f), kIconBgOrder);
    card.rendererCardIcon = &AddRenderer(AddPart("Icon", f), kIconOrder);
    card.rendererCardType = &AddRenderer(AddPart("Type", f), kTypeOrder);
    card.rendererCardNumber = &AddRenderer(AddPart("Number", f), kNumberOrder);
    card.rendererCardWild = &AddRenderer(AddPart("Wild", f), kWildOrder);
    // The wild face looks the same in every front skin.
    card.rendererCardWild->SetSprite(platform::render::SpriteLibrary::Instance().GetSprite("card_wild"));
    card.rendererCardBack = &AddRenderer(AddPart("Back", f), kBackOrder);

    card.Obj_Hint = &AddEffect("Hint", t, "card_glow", {1.0f, 0.85f, 0.25f, 1.0f}, kHintOrder);
    card.Obj_WildGlow = &AddEffect("WildGlow", t, "card_glow", {0.75f, 0.4f, 1.0f, 1.0f}, kWildGlowOrder);
    card.Obj_PTC_Spade = &AddEffect("PTC_Spade", t, "fx_sparkle", {0.35f, 0.55f, 1.0f, 1.0f}, kFxOrder);
    card.Obj_PTC_Dia = &AddEffect("PTC_Dia", t, "fx_sparkle", {1.0f, 0.6f, 0.2f, 1.0f}, kFxOrder);
    card.Obj_PTC_Heart = &AddEffect("PTC_Heart", t, "fx_sparkle", {1.0f, 0.3f, 0.35f, 1.0f}, kFxOrder);
    card.Obj_PTC_Club = &AddEffect("PTC_Club", t, "fx_sparkle", {0.35f, 0.9f, 0.45f, 1.0f}, kFxOrder);
    return card;
}

// Points each part of a copied card at the copy's own objects through the map.
void CardCtr::RemapReferences(const platform::ObjectMap& map) {
    map.Remap(rendererBG);
    map.Remap(rendererCardIcon);
    map.Remap(rendererCardIconBG);
    map.Remap(rendererCardType);
    map.Remap(rendererCardNumber);
    map.Remap(rendererCardWild);
    map.Remap(rendererCardBack);
    map.Remap(boxCollider);
    map.Remap(trShadow);
    map.Remap(sortingGroup);
    map.Remap(Obj_PTC_Spade);
    map.Remap(Obj_PTC_Dia);
    map.Remap(Obj_PTC_Heart);
    map.Remap(Obj_PTC_Club);
    map.Remap(Obj_Hint);
    map.Remap(Obj_WildGlow);
    // A copy starts with no animation of its own.
    seqTween = {};
    seqFx = {};
    seqSerial_ = 0;
    // Left true, this would block the copy's shakes for good: the OnKill that clears it belongs to
    // the original card's sequence.
    isPlayingMissClick = false;
}

// ---- set-up ----

void CardCtr::Init(std::shared_ptr<AppDefine::CardData> _data, bool useSound) {
    // A card can be set up again for another round, so its pose and collider go back to their
    // defaults here. The slot is left alone; Load fills it in after this.
    data = std::move(_data);
    playSound = useSound;
    if (data)
        gameObject().SetName(platform::Format("[Card] {0}_{1:00}", AppDefine::ToString(data->type), data->number));
    Transform& t = transform();
    t.SetLocalPosition(kOrigin);
    t.SetLocalScale(kOne);
    t.SetLocalEulerAngles(kOrigin);
    EnableCollider();
    // The sprites come first and the visibility second: RefreshSkin also hides the icon backdrop,
    // and UpdateFace then settles every face part from isFront.
    RefreshSkin();
    UpdateFace();
}

void CardCtr::Load(std::shared_ptr<AppDefine::CardData> _data, const AppDefine::SlotData& _slotData) {
    Init(std::move(_data), true);
    // DoDealToPlay and DoMoveWasteToPlay fly to this slot and refuse to run without one, so cards
    // for the layout need Load rather than Init alone.
    slotData = _slotData;
}

void CardCtr::RefreshSkin() {
    // Full opacity and no effects first, since a card that was faded out or left glowing may be
    // dressed again.
    SetRendererAlpha(1.0f);
    HideAllFX();
    AppDataMgr& mgr = AppDataMgr::Instance();
    const AppDefine::UserGameData& user = mgr.Data_User;

    // The back is set ahead of the early return below, so wild cards and cards without data get it
    // as well.
    for (const auto& row : mgr.TableDataList_CardBackSkin)
        if (row.card_back_skin_id == user.Selected_CardBackSkin && rendererCardBack)
            rendererCardBack->SetSprite(AtlasSprite(row.atlas_path, row.skin_name));

    SetShown(rendererCardIconBG, false);
    // When no row matches the selected skin, frontSkinData keeps what it held before; a card that
    // never had one stops at the check below with its front sprites unset.
    for (const auto& row : mgr.TableDataList_CardFrontSkin)
        if (row.card_front_skin_id == user.Selected_CardFrontSkin) frontSkinData = row;

    if (!data || IsWild() || !frontSkinData) return;

    std::string mainName, typeName, numName, mainBgName;
    GameUtils::GetCardSpriteNames(data->type, data->number, frontSkinData->skin_type, mainName, typeName, numName,
                                  mainBgName);
    const std::string& atlas = frontSkinData->atlas_path;
    if (rendererBG) rendererBG->SetSprite(AtlasSprite(atlas, "card_bg"));
    if (rendererCardIcon) rendererCardIcon->SetSprite(AtlasSprite(atlas, mainName));
    if (rendererCardType) rendererCardType->SetSprite(AtlasSprite(atlas, typeName));
    if (rendererCardNumber) rendererCardNumber->SetSprite(AtlasSprite(atlas, numName));
    const int skinType = frontSkinData->skin_type;
    if ((skinType == 3 || skinType == 4) && rendererCardIconBG)
        rendererCardIconBG->SetSprite(AtlasSprite(atlas, mainBgName));
    SetShown(rendererCardIconBG, ShowsIconBackdrop());
}

bool CardCtr::IsWild() const { return data && data->type == AppDefine::CardType::Wild; }

// Skin type 3 shows the picture panel behind the number cards only, type 4
// behind every card; only on a face-up card that is not wild.
bool CardCtr::ShowsIconBackdrop() const {
    if (!data || IsWild() || !data->isFront || !frontSkinData) return false;
    const int skinType = frontSkinData->skin_type;
    return (skinType == 3 && data->number <= 10) || skinType == 4;
}

// Derives the visible parts from the data alone, so it can be called again at any time. A wild
// card shows its wild face whichever way isFront points and never shows the back. The background
// is not touched here and stays on as the base of either side.
void CardCtr::UpdateFace() {
    if (!data) return;
    const bool faceUp = data->isFront;
    const bool wild = IsWild();
    SetShown(rendererCardIcon, faceUp && !wild);
    SetShown(rendererCardType, faceUp && !wild);
    SetShown(rendererCardNumber, faceUp && !wild);
    SetShown(rendererCardWild, wild);
    SetShown(rendererCardBack, !faceUp && !wild);
    SetShown(rendererCardIconBG, ShowsIconBackdrop());
}

template <class Fn>
void CardCtr::ForEachRenderer(Fn fn) const {
    for (SpriteRenderer* r : {rendererBG, rendererCardIcon, rendererCardIconBG, rendererCardType, rendererCardNumber,
                              rendererCardWild, rendererCardBack})
        if (r) fn(*r);
}

// Changes only the seven card parts. The shadow and the effects keep their own opacity.
void CardCtr::SetRendererAlpha(float value) {
    ForEachRenderer([value](SpriteRenderer& r) { SetRendererAlpha(&r, value); });
}

void CardCtr::SetRendererAlpha(SpriteRenderer* renderer, float value) {
    if (!renderer) return;
    platform::Color c = renderer->color();
    // The tint is read back and only its alpha replaced, so a coloured renderer such as a sparkle
    // keeps its colour.
    c.a = std::clamp(value, 0.0f, 1.0f);
    renderer->SetColor(c);
}

// ---- effects, collider, order ----

void CardCtr::HideAllFX() {
    // Killing the burst runs its OnKill, which puts the sparkles' scale and opacity back; the loop
    // below also covers effects shown outside the burst.
    if (seqFx) seqFx.Kill(false);
    seqFx = {};
    for (GameObject* fx : {Obj_PTC_Spade, Obj_PTC_Dia, Obj_PTC_Heart, Obj_PTC_Club, Obj_Hint, Obj_WildGlow})
        SetShown(fx, false);
}

// The sparkle is a burst, not a mark: each suit effect shown swells and fades
// out, then hides, so the card's face reads plainly again.
void CardCtr::ShowTypeFX() {
    if (!data) return;
    using AppDefine::CardType;
    // The old burst has to end before the new one is set up, because its OnKill hides the same
    // objects that are about to be shown.
    if (seqFx) seqFx.Kill(false);
    const bool wild = IsWild();
    // A wild card sets off all four suit effects at once, any other card just its own.
    const std::pair<GameObject*, bool> effects[] = {
        {Obj_PTC_Spade, wild || data->type == CardType::Spade},
        {Obj_PTC_Dia, wild || data->type == CardType::Diamond},
        {Obj_PTC_Heart, wild || data->type == CardType::Heart},
        {Obj_PTC_Club, wild || data->type == CardType::Clover},
    };
    tween::Sequence seq = tween::NewSequence();
    // The link ties the burst to the life of the card's object, so its callbacks do not run on
    // parts that are gone.
    seq.SetLink(gameObject().AliveToken()).SetTarget(this);
    std::vector<GameObject*> shown;
    for (const auto& [fx, show] : effects) {
        SetShown(fx, show);
        if (!fx || !show) continue;
        shown.push_back(fx);
        fx->transform().SetLocalScale(kOne);
        if (auto* renderer = fx->GetComponent<SpriteRenderer>()) {
            SetRendererAlpha(renderer, 1.0f);
            // Fade and growth are both inserted at 0, so they run side by side for kSuitFxSeconds
            // however many suits take part.
            seq.Insert(0, tween::Fade(*renderer, 0.0f, kSuitFxSeconds).SetEase(tween::Ease::InQuad));
        }
        seq.Insert(0, tween::Scale(fx->transform(), kSuitFxEndScale, kSuitFxSeconds).SetEase(tween::Ease::OutQuad));
    }
    // The list is captured by value, as the local one is gone by the time this runs. Scale and
    // opacity are restored so that the next burst starts from a full-size, opaque sparkle.
    seq.OnKill([shown] {
        for (GameObject* fx : shown) {
            SetShown(fx, false);
            fx->transform().SetLocalScale(kOne);
            if (auto* renderer = fx->GetComponent<SpriteRenderer>()) SetRendererAlpha(renderer, 1.0f);
        }
    });
    seqFx = seq;
}

void CardCtr::ShowHint() { SetShown(Obj_Hint, true); }
void CardCtr::HideHint() { SetShown(Obj_Hint, false); }
void CardCtr::ShowWildGlow() { SetShown(Obj_WildGlow, true); }
void CardCtr::HideWildGlow() { SetShown(Obj_WildGlow, false); }

void CardCtr::EnableCollider() {
    if (boxCollider) boxCollider->SetEnabled(true);
}

void CardCtr::DisableCollider() {
    if (boxCollider) boxCollider->SetEnabled(false);
}

void CardCtr::SetSlotID(int32_t id) {
    if (data) data->currentSlotID = id;
}

// A card without a sorting group reads as order 0, and setting its order does nothing.
int CardCtr::sortingOrder() const { return sortingGroup ? sortingGroup->sortingOrder : 0; }

void CardCtr::SetSortingOrder(int order) {
    if (sortingGroup) sortingGroup->sortingOrder = order;
}

// ---- the tap ----

void CardCtr::OnCardClick() {
    // A tap counts only on a face-up card while there is a waste card to compare with. A match
    // goes to the game manager; an uncovered card that does not match is reported as a miss and
    // shakes.
    InGameMgr* mgr = InGameMgr::Instance();
    CardCtr* waste = nullptr;
    if (!mgr || !data || !data->isFront || !mgr->TryGetWasteCard(waste)) return;
    if (mgr->IsMatchWithWaste(this)) {
        mgr->OnMatchPlayCard(this);
    } else if (!mgr->IsBlockedByOtherCards(this)) {
        mgr->OnPlayCardMissClick(this);
        DoMissClick();
    }
    // A face-up card that is still covered does nothing.
}

void CardCtr::PlaySfx(std::string_view keySFX, bool allowDuplication) {
    // The switch given to Init silences every sound of this card, whatever the caller asks for.
    if (!playSound) return;
    AudioMgr::Instance().PlaySFX_Key(keySFX, allowDuplication);
}

// ---- animation plumbing ----

const TweenAssetData& CardCtr::Timing() const {
    // A view without the asset (a wiring fault) still ends every move at
    // once instead of failing: every duration reads 0.
    static const TweenAssetData kInstant{};
    return tweenAssetData ? *tweenAssetData : kInstant;
}

// Replaces the handle without stopping the sequence it held; callers that must not overlap call
// CancelTween first. The reference returned is seqTween itself, so read seqSerial_ right after
// this call to get the number of the new sequence.
tween::Sequence& CardCtr::BeginSequence() {
    seqTween = tween::NewSequence();
    seqTween.SetLink(gameObject().AliveToken()).SetTarget(this);
    ++seqSerial_;
    return seqTween;
}

// Clears the handle only for the latest sequence. If a deal has serial 4 and a shake started
// beside it has 5, the deal's end passes 4, finds 5 and leaves the shake's handle in place, so the
// shake can still be cancelled.
void CardCtr::ForgetSequence(std::uint64_t serial) {
    if (serial == seqSerial_) seqTween = {};
}

void CardCtr::CancelTween() {
    if (!seqTween) return;
    // A copy is killed because the end actions may change seqTween. If one of them starts a new
    // animation, the comparison below fails and the new handle survives.
    const tween::Sequence running = seqTween;
    running.Kill(false);  // its end actions run now
    if (seqTween == running) seqTween = {};
}

void CardCtr::OnDespawn() {
    // Cancelling comes first, since end actions can move the card, change its order or switch its
    // collider; the resets after it then have the last word.
    CancelTween();
    EnableCollider();
    if (data) data->isFront = false;
    UpdateFace();
    // DoEarnStockScore leaves the parts transparent, and the card would come back invisible
    // without this.
    SetRendererAlpha(1.0f);
    HideAllFX();
}

// ---- animations kept in seqTween ----

void CardCtr::DoDealToPlay() {
    CancelTween();
    if (!slotData) {
        Debug::LogErrorFormat("[CardCtr] deal without a slot: {0}", gameObject().name());
        return;
    }
    const Vector3 slotPos = slotData->Position();
    const Vector3 slotRot{0, 0, static_cast<float>(slotData->rotEuluerZ)};
    Transform& t = transform();
    tween::Sequence& seq = BeginSequence();
    const std::uint64_t serial = seqSerial_;
    seq.Append(tween::LocalMove(t, slotPos, kDealSeconds));
    seq.Join(tween::LocalRotate(t, slotRot, kDealSeconds));
    if (data && data->startFront) {
        seq.AppendInterval(kDealFlipPause);
        // DoFlipToFront cancels this very sequence, whose OnKill puts the card exactly in its slot
        // before the flip begins. The flip then has its own serial, so the deal cannot clear its
        // handle.
        seq.AppendCallback([this] { DoFlipToFront(false); });
    }
    seq.OnComplete([this, serial] { ForgetSequence(serial); });
    // The slot's pose is captured by value, so the card lands where this deal was aimed even if
    // slotData changes during the flight.
    seq.OnKill([this, slotPos, slotRot] {
        transform().SetLocalPosition(slotPos);
        transform().SetLocalEulerAngles(slotRot);
    });
}

void CardCtr::DoMovePlayToWaste(int soundID, MoveCallback OnMoveComplete) {
    // Must precede the order and collider changes: the end actions of an earlier move may set the
    // order or enable the collider again.
    CancelTween();
    if (data) SetSortingOrder(data->currentOrder);
    // The card cannot be tapped in flight; OnKill gives the collider back, whether the flight ends
    // or is cancelled.
    DisableCollider();
    const std::string soundKey = platform::Format("KEY_TRASH_COMBO_SOUND_{0}", soundID);
    // A soundID of -1 means a silent move. Otherwise UseCardSoundWhenTouch picks between playing
    // the sound here, at take-off, and in OnComplete, on landing.
    if (soundID != -1 && AppDataMgr::Instance().UseCardSoundWhenTouch) PlaySfx(soundKey, false);

    const TweenAssetData::PlayToWaste& p = Timing().playToWaste;
    const float d = p.durationMove;
    // The vertical path is split into a rise and a fall. With d 0.5, rateDurationMoveY 1 and
    // rateDurationMoveTopY 0.4, moveY is 0.5 and riseY 0.2: the card climbs for 0.2 seconds and
    // drops for the remaining 0.3.
    const float moveY = d * p.rateDurationMoveY;
    const float riseY = moveY * p.rateDurationMoveTopY;
    const float lift = platform::Random::Range(std::min(p.additionalYPosMin, p.additionalYPosMax),
                                               std::max(p.additionalYPosMin, p.additionalYPosMax));
    // The added 1 lets the larger count come up as well: limits of 1 and 3 ask for Range(1, 4).
    // Sorting the two limits keeps the range valid when the asset has them swapped.
    const int turns = platform::Random::Range(std::min(p.rotCountMin, p.rotCountMax),
                                              std::max(p.rotCountMin, p.rotCountMax) + 1);
    Transform& t = transform();
    const float startY = t.localPosition().y;

    tween::Sequence& seq = BeginSequence();
    const std::uint64_t serial = seqSerial_;
    seq.Insert(0, tween::LocalMoveX(t, 0, d * p.rateDurationMoveX));
    seq.Insert(0, tween::LocalMoveY(t, startY + lift, riseY).SetEase(tween::Ease::OutQuint));
    // Whole turns end at the angle zero, so the mode has to keep the full sweep: 2 turns ask for
    // 720 degrees, which a shortest-way rotation would treat as no turn.
    seq.Insert(0, tween::LocalRotate(t, {0, 0, 360.0f * static_cast<float>(turns)}, d * p.rateDurationRotate,
                                     tween::RotateMode::FastBeyond360)
                      .SetEase(tween::Ease::Linear));
    seq.Insert(riseY, tween::LocalMoveY(t, 0, moveY - riseY).SetEase(tween::Ease::InQuad));
    // The squash begins shortly before landing; a lead longer than the flight is held at 0, the
    // start of the sequence.
    const float bounceAt = std::max(0.0f, d - p.bounceBeforeArrive);
    seq.Insert(bounceAt, tween::ScaleX(t, p.bouncScaleX, p.durationBounce).SetEase(p.curveBounceX));
    seq.Insert(bounceAt, tween::ScaleY(t, p.bouncScaleY, p.durationBounce).SetEase(p.curveBounceY));
    seq.InsertCallback(d, [this] { ShowTypeFX(); });
    // The handle is dropped before done runs, so a move that done starts on this card does not
    // find the finished flight in seqTween and kill it.
    seq.OnComplete([this, serial, soundID, soundKey, done = std::move(OnMoveComplete)] {
        ForgetSequence(serial);
        transform().SetLocalPosition(kOrigin);
        if (soundID != -1 && !AppDataMgr::Instance().UseCardSoundWhenTouch) PlaySfx(soundKey, false);
        if (done) done();
    });
    // Spin and squash are undone here rather than in OnComplete, so a cancelled flight does not
    // leave the card tilted or stretched.
    seq.OnKill([this] {
        transform().SetLocalEulerAngles(kOrigin);
        transform().SetLocalScale(kOne);
        EnableCollider();
    });
}

void CardCtr::DoMoveWasteToPlay() {
    CancelTween();
    if (!slotData) {
        Debug::LogErrorFormat("[CardCtr] undo without a slot: {0}", gameObject().name());
        return;
    }
    const float d = Timing().wasteToPlay.duration;
    const Vector3 slotPos = slotData->Position();
    const Vector3 slotRot{0, 0, static_cast<float>(slotData->rotEuluerZ)};
    Transform& t = transform();
    tween::Sequence& seq = BeginSequence();
    const std::uint64_t serial = seqSerial_;
    // Move and turn are joined over the same duration, so the card reaches the slot's position and
    // tilt together.
    seq.Append(tween::LocalMove(t, slotPos, d));
    seq.Join(tween::LocalRotate(t, slotRot, d));
    seq.OnComplete([this, serial] { ForgetSequence(serial); });
    // The card keeps its waste order during the flight, so it draws above the
    // layout, and takes its slot's order on landing.
    seq.OnKill([this, slotPos, slotRot] {
        transform().SetLocalPosition(slotPos);
        transform().SetLocalEulerAngles(slotRot);
        if (data) SetSortingOrder(data->currentOrder);
    });
}

void CardCtr::BuildFlip(float duration, bool withSound) {
    const float half = duration * 0.5f;
    Transform* bg = rendererBG ? &rendererBG->transform() : nullptr;
    tween::Sequence& seq = BeginSequence();
    const std::uint64_t serial = seqSerial_;
    if (bg) seq.Append(tween::ScaleX(*bg, 0, half));
    else seq.AppendInterval(half);
    seq.AppendCallback([this, withSound] {
        if (withSound) PlaySfx("KEY_PLAY_CARD_OPEN", false);
        UpdateFace();
    });
    if (bg) seq.Append(tween::ScaleX(*bg, 1, half));
    else seq.AppendInterval(half);
    if (trShadow) {
        // Inserted at fixed times instead of appended, so the shadow narrows and widens along with
        // the face rather than after it.
        seq.Insert(0, tween::ScaleX(*trShadow, 0, half));
        seq.Insert(half, tween::ScaleX(*trShadow, 1, half));
    }
    seq.OnComplete([this, serial] { ForgetSequence(serial); });
    seq.OnKill([this] {
        if (rendererBG) rendererBG->transform().SetLocalScale(kOne);
        if (trShadow) {
            trShadow->SetLocalScale(kOne);
            trShadow->SetLocalPosition(kOrigin);
        }
    });
}

void CardCtr::DoFlipToFront(bool _playSound) {
    CancelTween();
    // The data turns at once while the picture follows half a flip later, so a tap during the flip
    // already counts as one on a face-up card.
    if (data) data->isFront = true;
    BuildFlip(Timing().flipToFront.duration, _playSound);
}

void CardCtr::DoFlipToBack() {
    // Callers cancel a running animation first; this one does not.
    if (data) data->isFront = false;
    BuildFlip(Timing().flipToBack.duration, false);
}

// The draw and its undo share one flight: a delayed start, a flip unless the
// card is wild, a move to the pile origin and a squash played out and back.
void CardCtr::BuildStockFlight(const TweenAssetData::StockToWaste& s) {
    // Sets no end actions: each caller adds its own to seqTween straight after this returns. The
    // flip here narrows the whole card, shadow included, unlike BuildFlip.
    Transform& t = transform();
    tween::Sequence& seq = BeginSequence();
    seq.SetDelay(s.dealyFlip);
    if (!IsWild()) {
        seq.Append(tween::ScaleX(t, 0, s.durationFlip * 0.5f));
        seq.AppendCallback([this] { UpdateFace(); });
        seq.Append(tween::ScaleX(t, 1, s.durationFlip * 0.5f));
    }
    seq.Insert(0, tween::LocalMove(t, kOrigin, s.duration));
    // Each of the two loops lasts the shorter of the two durations: with 0.3 and 0.2 the squash
    // takes 0.2 seconds in and 0.2 back out, ending at the height it began with.
    seq.Insert(s.dealyFlip, tween::ScaleY(t, s.scaleY, std::min(s.durationFlip, s.durationFlipScaleY))
                                .SetEase(s.easeScaleY)
                                .SetLoops(2, tween::LoopType::Yoyo));
}

void CardCtr::DoMoveStockToWaste(MoveCallback OnMoveComplete) {
    if (data) {
        // A drawn card takes its new order before the flight, and isFront is set now because the
        // flight's halfway UpdateFace shows whatever side it names.
        SetSortingOrder(data->currentOrder);
        data->isFront = true;
    }
    BuildStockFlight(Timing().stockToWaste);
    // BuildStockFlight has just begun the sequence, so this is that flight's number.
    const std::uint64_t serial = seqSerial_;
    seqTween.OnComplete([this, serial, done = std::move(OnMoveComplete)] {
        ForgetSequence(serial);
        transform().SetLocalPosition(kOrigin);
        transform().SetLocalScale(kOne);
        if (done) done();
    });
}

void CardCtr::DoMoveWasteToStock() {
    if (data) data->isFront = false;
    BuildStockFlight(Timing().wasteToStock);
    const std::uint64_t serial = seqSerial_;
    seqTween.OnComplete([this, serial] {
        ForgetSequence(serial);
        transform().SetLocalPosition(kOrigin);
    });
    seqTween.OnKill([this] {
        UpdateFace();
        transform().SetLocalScale(kOne);
        // The undo changes the order only at the end, so the card keeps its waste order while it
        // flies back.
        if (data) SetSortingOrder(data->currentOrder);
    });
}

void CardCtr::DoMoveStockCascade(int index) {
    CancelTween();
    // Cards spread sideways from the pile origin by their index: index 0 stays at 0 and index 3
    // goes to three steps.
    const float x = static_cast<float>(index) * kStockCascadeStep;
    tween::Sequence& seq = BeginSequence();
    const std::uint64_t serial = seqSerial_;
    seq.Append(tween::LocalMoveX(transform(), x, kStockCascadeSeconds));
    seq.OnComplete([this, serial] { ForgetSequence(serial); });
    seq.OnKill([this, x] { transform().SetLocalPosition({x, 0, 0}); });
}

void CardCtr::DoMissClick() {
    // A second shake on top of the first would read a half-turned angle as its resting one and
    // leave the card tilted.
    if (isPlayingMissClick) return;
    isPlayingMissClick = true;
    const TweenAssetData::MissClick& m = Timing().missClick;
    Transform& t = transform();
    tween::Sequence& seq = BeginSequence();  // a running animation goes on beside it
    const std::uint64_t serial = seqSerial_;
    // Lifted so that the shaking card draws over its neighbours; OnKill puts back the order stored
    // in the data.
    SetSortingOrder(sortingOrder() + kShakeOrderLift);
    const float z0 = t.localEulerAngles().z;
    PlaySfx("KEY_CARD_NOT_MOVE", false);

    const int n = m.rotCount;
    for (int i = 0; i < n; ++i) {
        // Swings alternate around the resting angle: with z0 10 and rotateAngle 5 they reach 5,
        // 15, 5 and so on, each returning to 10. A duration of 0.2 over 4 swings gives 0.05 per
        // leg and 0.4 in all, the same as the scale's two loops. With a count of 0 the loop, and
        // its division, never runs.
        const float z = (i % 2 == 0) ? z0 - m.rotateAngle : z0 + m.rotateAngle;
        seq.Append(tween::LocalRotate(t, {0, 0, z}, m.duration / static_cast<float>(n))
                       .SetLoops(2, tween::LoopType::Yoyo));
    }
    seq.Insert(0, tween::Scale(t, m.scale, m.duration).SetEase(m.scaleEase).SetLoops(2, tween::LoopType::Yoyo));
    seq.OnComplete([this, serial] { ForgetSequence(serial); });
    seq.OnKill([this, z0] {
        transform().SetLocalScale(kOne);
        transform().SetLocalEulerAngles({0, 0, z0});
        isPlayingMissClick = false;
        if (data) SetSortingOrder(data->currentOrder);
    });
}

// ---- animations owned by the caller ----

tween::Tween CardCtr::MoveStraightStockPile() {
    // The tween is not kept in seqTween, so CancelTween does not reach it; stopping it is up to
    // the caller.
    if (data) SetSortingOrder(data->currentOrder);
    return tween::LocalMove(transform(), kOrigin, kStockPileSeconds);
}

tween::Sequence CardCtr::DoAddExtraCard() {
    const TweenAssetData::AddExtraCard& a = Timing().addExtraCards;
    Transform& t = transform();
    // The card is made transparent and moved to its starting height at once, not when the sequence
    // starts, so it is not seen in its old place if the caller plays the sequence later.
    SetRendererAlpha(0.0f);
    Vector3 p = t.localPosition();
    p.y = a.moveFromY;
    t.SetLocalPosition(p);
    tween::Sequence seq = tween::NewSequence();
    seq.SetLink(gameObject().AliveToken());
    seq.Insert(0, tween::LocalMoveY(t, 0, a.moveDuration));
    // The fade fills the tail of the move and ends with it: a moveDuration of 0.5 and a rate of
    // 0.4 start it at 0.2 and let it last 0.3.
    const float fadeAt = a.moveDuration * a.rateFadeInBegin;
    ForEachRenderer([&](SpriteRenderer& r) { seq.Insert(fadeAt, tween::Fade(r, 1.0f, a.moveDuration - fadeAt)); });
    return seq;
}

tween::Sequence CardCtr::DoEarnStockScore(int soundID) {
    const TweenAssetData::StockEarnScore& e = Timing().stockEarnScore;
    Transform& t = transform();
    tween::Sequence seq = tween::NewSequence();
    seq.SetLink(gameObject().AliveToken());
    const std::string key = platform::Format("KEY_TRASH_COMBO_SOUND_{0}", soundID);
    // Duplicates are allowed here, unlike in the moves above, so cards scored in quick succession
    // can each be heard.
    seq.InsertCallback(0, [this, key] { PlaySfx(key, true); });
    // moveDistance is the local height the card ends at, so it equals the distance travelled only
    // for a card that starts at 0.
    seq.Insert(0, tween::LocalMoveY(t, e.moveDistance, e.moveDuration));
    const float fadeAt = e.moveDuration * e.rateFadeOutBegin;
    // Nothing here brings the opacity back afterwards; RefreshSkin or OnDespawn does that before
    // the card is used again.
    ForEachRenderer([&](SpriteRenderer& r) { seq.Insert(fadeAt, tween::Fade(r, 0.0f, e.moveDuration - fadeAt)); });
    return seq;
}
