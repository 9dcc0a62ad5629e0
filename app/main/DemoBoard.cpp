/*
 * Asks the engine for a deal, turns its JSON answer into slots in layout units with a face for
 * each, and dresses DemoCard objects to match. Deal fills slots_ and cards_ index for index, and
 * Layout maps the slots to world positions, so a resize needs just a new Layout and no new deal.
 * Update watches for resizes and presses, and CardAt finds the card to flip. Wire has to run
 * before Start, because the first deal already uses the parts it stores.
 */
#include "app/main/DemoBoard.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "app/main/DemoCard.h"
#include "app/main/DemoToast.h"
#include "engine/Enums.h"
#include "engine/logic/LogicManager.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/ClipLibrary.h"
#include "platform/core/Log.h"
#include "platform/input/BoxCollider2D.h"
#include "platform/input/Camera.h"
#include "platform/input/Input.h"
#include "platform/input/LayerMask.h"
#include "platform/input/Physics2D.h"
#include "platform/input/Screen.h"
#include "platform/render/Sprite.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/SpriteRenderer.h"

namespace Lumo {

namespace {

// The layout box every stage fits in, layout units (9 x 5 around the origin).
constexpr float kLayoutWidth = 9.0f;
constexpr float kLayoutHeight = 5.0f;
// The stock and the waste sit in a row below the peaks; with them the board
// reaches from the box's top to kGroupBottom (layout units).
constexpr float kPileRowY = -2.3f;
constexpr float kPileX = 0.9f;
constexpr float kPileScale = 0.85f;
constexpr float kGroupBottom = -2.9f;
constexpr int kStockOrder = 1000;
constexpr int kWasteOrder = 2000;

// The engine's suit bits as the art's suit numbers.
int ArtSuit(int cardKind) {
    switch (static_cast<CARD_KIND>(cardKind)) {
        case CARD_KIND::SPADE: return 0;
        case CARD_KIND::DIAMOND: return 1;
        case CARD_KIND::HEART: return 2;
        case CARD_KIND::CLOVER: return 3;
        default: return DemoCard::kWild;
    }
}

struct DealtCard {
    int suit = 0;
    int rank = 1;
    bool faceUp = false;
};

DealtCard ReadCard(const nlohmann::json& card) {
    // A missing key takes the default given here. The rank is held to 1..13 (0 becomes 1, 15
    // becomes 13) because the face's sprite names are built from it.
    return {ArtSuit(card.value("CardKind", 1)), std::clamp(card.value("CardNo", 1), 1, 13),
            card.value("CardFront", false)};
}

}  // namespace

void DemoBoard::Wire(const Parts& parts) { parts_ = parts; }

void DemoBoard::Start() {
    clips_ = std::make_shared<platform::audio::ClipLibrary>(platform::audio::ClipLibrary::Synthesised());
    Deal(seed_);
    if (parts_.toastView) parts_.toastView->Show("KEY_DEMO_TAP_HINT");
}

bool DemoBoard::Deal(int seed) {
    nlohmann::json document;
    // The callback writes to a local by reference and the next statement reads it, so the answer
    // has to arrive before RequestInit returns.
    Logic::LogicManager::Instance().RequestInit(GAME_MODE::WINNING, kStage, 0, seed,
                                                [&](const nlohmann::json& answer) { document = answer; });
    if (document.value("ret", -1) != 0 || !document.contains("Slot") || !document.contains("PlayCard")) {
        LUMO_LOG_ERROR("DemoBoard: the engine refused the deal of seed " + std::to_string(seed));
        return false;
    }
    // Nothing of the old deal is touched above this point, which is why a refusal leaves cards,
    // slots and seed intact.
    seed_ = seed;
    slots_.clear();
    std::vector<DealtCard> dealt;
    const auto& slotList = document["Slot"];
    const auto& playCards = document["PlayCard"];
    // Stopping at the shorter list keeps slots_ and dealt the same length. Positions and scale
    // come in hundredths: Pos_X 150 becomes 1.5 layout units. A slot without an Order gets 10, 20,
    // 30 and so on by index.
    for (size_t i = 0; i < slotList.size() && i < playCards.size(); ++i) {
        const auto& slot = slotList[i];
        slots_.push_back({{slot.value("Pos_X", 0) * 0.01f, slot.value("Pos_Y", 0) * 0.01f},
                          slot.value("Scale_X", 100) * 0.01f, static_cast<float>(slot.value("Rotate", 0)),
                          slot.value("Order", static_cast<int>(i + 1) * 10)});
        dealt.push_back(ReadCard(playCards[i]));
    }
    // The stock face down, a little fanned, and the first stock card turned onto the waste.
    const auto hand = document.value("HandCard", nlohmann::json::array());
    // One card is held back for the waste: a hand of 10 gives 3 stock cards, a hand of 2 gives 1,
    // an empty hand none.
    const int stock = std::min<int>(kStockCards, std::max<int>(0, static_cast<int>(hand.size()) - 1));
    for (int i = 0; i < stock; ++i) {
        slots_.push_back({{-kPileX + 0.05f * i, kPileRowY + 0.03f * i}, kPileScale, 0, kStockOrder + i});
        // With 3 stock cards, i = 0, 1, 2 reads hand[3], hand[2], hand[1], so the next draw gets
        // the highest order.
        DealtCard card = ReadCard(hand[stock - i]);  // the top of the stock is the next draw
        card.faceUp = false;
        dealt.push_back(card);
    }
    if (!hand.empty()) {
        slots_.push_back({{kPileX, kPileRowY}, kPileScale, 0, kWasteOrder});
        DealtCard card = ReadCard(hand[0]);
        card.faceUp = true;
        dealt.push_back(card);
    }

    for (size_t i = 0; i < dealt.size(); ++i) {
        DemoCard& card = CardAtIndex(i);
        card.gameObject().SetActive(true);
        card.SetFace(dealt[i].suit, dealt[i].rank);
        card.SetFaceUp(dealt[i].faceUp);
        card.SetSortingOrder(slots_[i].order);
    }
    for (size_t i = dealt.size(); i < cards_.size(); ++i) cards_[i]->gameObject().SetActive(false);
    cards_.resize(dealt.size());
    // Reused cards still have the position, rotation and scale of their former slots until this
    // runs.
    Layout();
    return true;
}

// seed_ advances only on success: if seed 6 is refused after 5, the next call asks for 6 again.
void DemoBoard::DealNext() {
    if (!Deal(seed_ + 1)) return;
    PlaySound("card_deal");
    if (parts_.toastView) parts_.toastView->Show("KEY_DEMO_DEALT", {{"SEED", std::to_string(seed_)}});
}

DemoCard& DemoBoard::CardAtIndex(size_t index) {
    while (cards_.size() <= index)
        cards_.push_back(&DemoCard::Create("Card" + std::to_string(cards_.size() + 1), &transform()));
    return *cards_[index];
}

void DemoBoard::Update() {
    if (platform::Screen::width() != laidOutWidth_ || platform::Screen::height() != laidOutHeight_) Layout();
    if (!platform::Input::GetMouseButtonDown(0) || platform::EventSystem::IsPointerOverUI()) return;
    if (DemoCard* card = CardAt(platform::Input::pressPosition())) {
        card->Flip();
        PlaySound("card_flip");
    }
}

DemoCard* DemoBoard::CardAt(platform::Vector2 screen) const {
    if (!parts_.camera) return nullptr;
    const platform::Vector3 world = parts_.camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    DemoCard* top = nullptr;
    for (platform::BoxCollider2D* hit :
         platform::Physics2D::OverlapPointAll({world.x, world.y}, platform::LayerMask::GetMask({"Card"}))) {
        DemoCard* card = hit->gameObject().GetComponent<DemoCard>();
        // The strict comparison keeps the first hit when two cards share an order.
        if (card && (!top || card->sortingOrder() > top->sortingOrder())) top = card;
    }
    return top;
}

platform::Vector2 DemoBoard::ScreenPointOf(const DemoCard& card) const {
    if (!parts_.camera) return {};
    const platform::Vector3 screen = parts_.camera->WorldToScreenPoint(card.transform().position());
    return {screen.x, screen.y};
}

// Scales the layout box, with the pile row under it, uniformly into the part
// of the view between the title and the buttons: in portrait the width
// decides, in landscape the height.
void DemoBoard::Layout() {
    laidOutWidth_ = platform::Screen::width();
    laidOutHeight_ = platform::Screen::height();
    const bool portrait = laidOutWidth_ <= laidOutHeight_;
    const float viewHeight = 2 * kViewHalfHeight;
    const float viewWidth = viewHeight * laidOutWidth_ / std::max(1, laidOutHeight_);
    const float top = portrait ? 2.4f : 2.0f;     // world units kept for the title
    const float bottom = portrait ? 2.2f : 1.6f;  // and for the button and the toast
    const float available = viewHeight - top - bottom;
    const float groupHeight = kLayoutHeight * 0.5f - kGroupBottom;
    // At 540 x 960 the view is 5.625 wide, so the width allows 5.625 * 0.94 / 9 = 0.5875 and the
    // height 5.4 / 5.4 = 1. At 960 x 540 the width allows about 1.86 and the height 6.4 / 5.4,
    // about 1.19.
    const float k = std::min(viewWidth * 0.94f / kLayoutWidth, available / groupHeight);
    const float groupCentre = kViewHalfHeight - top - available * 0.5f;
    // The group runs from 2.5 down to -2.9, so its middle lies 0.2 layout units below the origin.
    // Raising the origin by 0.2 * k brings that middle to groupCentre: -0.1 + 0.2 * 0.5875 =
    // 0.0175 in the portrait case.
    const float originY = groupCentre + (kGroupBottom + kLayoutHeight * 0.5f) * 0.5f * -k;

    for (size_t i = 0; i < cards_.size() && i < slots_.size(); ++i) {
        const Slot& slot = slots_[i];
        platform::Transform& t = cards_[i]->transform();
        t.SetPosition({slot.position.x * k, originY + slot.position.y * k, 0});
        t.SetLocalEulerAngles({0, 0, slot.rotation});
        cards_[i]->SetRestScale(slot.scale * k);
    }
    if (parts_.camera) parts_.camera->SetOrthographicSize(kViewHalfHeight);
    FitFelt(viewWidth, viewHeight);
    LayoutHud(portrait);
}

// The felt covers the view. Its tile is scaled to a whole number of pixels,
// so the repeats meet without a seam.
void DemoBoard::FitFelt(float viewWidth, float viewHeight) {
    if (!parts_.felt || !parts_.felt->sprite()) return;
    const float pixelsPerUnit = laidOutHeight_ / (2 * kViewHalfHeight);
    const float tilePixels = parts_.felt->sprite()->size().x * pixelsPerUnit;
    // On a screen 960 pixels high a unit is 96 pixels, so a tile 2.56 units wide covers 245.76
    // pixels and is scaled by 246 / 245.76. A zero width keeps scale 1 and avoids dividing by
    // zero.
    const float scale = tilePixels > 0 ? std::max(1.0f, std::round(tilePixels)) / tilePixels : 1.0f;
    parts_.felt->transform().SetLocalScale({scale, scale, 1});
    // Dividing by the scale cancels the local scale set above, and the extra 1 is a margin.
    parts_.felt->size = {viewWidth / scale + 1, viewHeight / scale + 1};
}

void DemoBoard::LayoutHud(bool portrait) {
    auto place = [](platform::RectTransform* rect, platform::Vector2 anchor, platform::Vector2 position, platform::Vector2 size) {
        if (!rect) return;
        // With anchor and pivot at the same point, position is the gap between matching edges of
        // canvas and widget. In portrait the button spans 44 to 128 from the bottom, and the toast
        // starts above it at 150.
        rect->SetAnchors(anchor, anchor);
        rect->SetPivot(anchor);
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(position);
    };
    if (portrait) {
        place(parts_.logo, {0.5f, 1}, {0, -36}, {460, 170});
        place(parts_.button, {0.5f, 0}, {0, 44}, {240, 84});
        place(parts_.toast, {0.5f, 0}, {0, 150}, {440, 60});
    } else {
        place(parts_.logo, {0.5f, 1}, {0, -10}, {250, 92});
        place(parts_.button, {1, 0}, {-24, 16}, {220, 76});
        place(parts_.toast, {0.5f, 0}, {0, 22}, {420, 56});
    }
}

void DemoBoard::PlaySound(std::string_view clip) {
    if (!parts_.audio || !clips_) return;
    const platform::audio::AudioClip* found = clips_->Find(clip);
    if (!found) return;
    // One-shots take turns on the effect channels, leaving the last for loops.
    const int channels = std::max(1, parts_.audio->EffectChannels() - 1);
    parts_.audio->Play(nextChannel_, *found);
    nextChannel_ = (nextChannel_ + 1) % channels;
}

}  // namespace Lumo
