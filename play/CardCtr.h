#pragma once
// The view of one card on the board: shows the face or the back with the
// selected skins, answers a tap, and plays every animation a card makes.
// The controller owns the piles and decides the rules; a view changes only its
// own look, its card's isFront flag and its draw order, and reports the end of
// a move through a callback.
//
// Timeline conventions of the animations: "on completion" actions run only
// when a sequence reaches its end; "on end" actions run whenever it stops, at
// its end (after the completion actions) or when cancelled. Moves are in the
// card's local space, so a move to the origin ends on the pile the controller
// has just parented the card to.
//
// Object layout (built by Create, copied from the scene's card template):
//   [Card]            CardCtr, BoxCollider2D (layer "Card"), SortingGroup
//     Shadow          trShadow
//     Face            rendererBG; the flips squeeze this transform
//       IconBG, Icon, Type, Number, Wild, Back
//     Hint, WildGlow, PTC_Spade, PTC_Dia, PTC_Heart, PTC_Club

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "app/define/CardData.h"
#include "app/define/SlotData.h"
#include "app/tables/TableRows.h"
#include "app/ui/TweenAssetData.h"
#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace platform {
class BoxCollider2D;
class GameObject;
class SortingGroup;
class SpriteRenderer;
class Transform;
}  // namespace platform

class CardCtr : public platform::ComponentOf<CardCtr> {
public:
    using MoveCallback = std::function<void()>;

    // Horizontal step of the fanned stock, and the fixed times of the moves
    // that are not tuned by the animation asset.
    static constexpr float kStockCascadeStep = -0.18f;
    static constexpr float kStockCascadeSeconds = 0.1f;
    static constexpr float kDealSeconds = 0.2f;
    static constexpr float kDealFlipPause = 0.1f;
    static constexpr float kStockPileSeconds = 0.2f;
    // Card size in world units (the collider).
    static constexpr float kWidth = 1.0f;
    static constexpr float kHeight = 1.4f;
    // A shaking card draws this much above its own order.
    static constexpr int kShakeOrderLift = 1000;
    // The suit sparkle of a landing: it swells and fades over this time, then hides.
    static constexpr float kSuitFxSeconds = 0.6f;
    static constexpr float kSuitFxEndScale = 1.6f;

    // A new card view with its renderers, collider and effects under `parent`
    // (the scene root when null): what the scene's card template holds.
    static CardCtr& Create(platform::Transform* parent);

    CardCtr() = default;
    CardCtr(const CardCtr& other) = default;

    // ---- fields, wired by Create (or copied from the template) ----
    std::shared_ptr<AppDefine::CardData> data;   // the snapshot's own card object
    std::optional<AppDefine::SlotData> slotData; // the layout slot of a play card
    platform::SpriteRenderer* rendererBG = nullptr;
    platform::SpriteRenderer* rendererCardIcon = nullptr;
    platform::SpriteRenderer* rendererCardIconBG = nullptr;
    platform::SpriteRenderer* rendererCardType = nullptr;
    platform::SpriteRenderer* rendererCardNumber = nullptr;
    platform::SpriteRenderer* rendererCardWild = nullptr;
    platform::SpriteRenderer* rendererCardBack = nullptr;
    platform::BoxCollider2D* boxCollider = nullptr;
    platform::Transform* trShadow = nullptr;
    platform::SortingGroup* sortingGroup = nullptr;
    const TweenAssetData* tweenAssetData = nullptr;  // the controller hands it over
    std::optional<AppDefine::Table_CardFrontSkinData> frontSkinData;  // set by RefreshSkin
    platform::GameObject* Obj_PTC_Spade = nullptr;
    platform::GameObject* Obj_PTC_Dia = nullptr;
    platform::GameObject* Obj_PTC_Heart = nullptr;
    platform::GameObject* Obj_PTC_Club = nullptr;
    platform::GameObject* Obj_Hint = nullptr;
    platform::GameObject* Obj_WildGlow = nullptr;
    bool playSound = true;
    platform::tween::Sequence seqTween;  // the running card animation; empty when none
    platform::tween::Sequence seqFx;     // the running suit sparkle; empty when none
    bool isPlayingMissClick = false;

    // ---- set-up ----
    void Init(std::shared_ptr<AppDefine::CardData> _data, bool useSound);
    // A resumed card: Init with sound, then its slot.
    void Load(std::shared_ptr<AppDefine::CardData> _data, const AppDefine::SlotData& _slotData);
    void RefreshSkin();
    void UpdateFace();

    // The seven card renderers (the shadow is not one of them), 0..1.
    void SetRendererAlpha(float value);
    static void SetRendererAlpha(platform::SpriteRenderer* renderer, float value);

    void HideAllFX();
    void ShowTypeFX();
    void ShowHint();
    void HideHint();
    void ShowWildGlow();
    void HideWildGlow();
    void EnableCollider();
    void DisableCollider();
    void SetSlotID(int32_t id);
    int sortingOrder() const;
    void SetSortingOrder(int order);

    // The tap on a card that lies in neither the stock nor the waste.
    void OnCardClick();
    void PlaySfx(std::string_view keySFX, bool allowDuplication = false);

    // Stops the running animation: its end actions run, its completion actions do not.
    void CancelTween();
    bool IsTweening() const { return static_cast<bool>(seqTween); }
    // Back to a clean face-down view for the pool.
    void OnDespawn();

    // ---- animations kept in seqTween ----
    void DoDealToPlay();
    void DoMovePlayToWaste(int soundID, MoveCallback OnMoveComplete);
    void DoMoveWasteToPlay();
    void DoFlipToFront(bool playSound);
    void DoFlipToBack();
    void DoMoveStockToWaste(MoveCallback OnMoveComplete);
    void DoMoveWasteToStock();
    void DoMoveStockCascade(int index);
    void DoMissClick();

    // ---- animations owned by the caller ----
    // The draw order to the card's own, and a 0.2 s move to the pile origin.
    platform::tween::Tween MoveStraightStockPile();
    platform::tween::Sequence DoAddExtraCard();
    platform::tween::Sequence DoEarnStockScore(int soundID);

    void RemapReferences(const platform::ObjectMap& map) override;

private:
    // A new sequence linked to this card, made the running one.
    platform::tween::Sequence& BeginSequence();
    // Clears seqTween only if it still holds the sequence of `serial` (a
    // later animation may have replaced it).
    void ForgetSequence(std::uint64_t serial);
    void BuildFlip(float duration, bool withSound);
    void BuildStockFlight(const TweenAssetData::StockToWaste& timing);
    const TweenAssetData& Timing() const;
    bool IsWild() const;
    bool ShowsIconBackdrop() const;
    template <class Fn>
    void ForEachRenderer(Fn fn) const;

    std::uint64_t seqSerial_ = 0;
};
