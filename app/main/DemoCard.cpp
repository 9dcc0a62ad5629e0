/*
 * Builds a card from child objects and switches between its two sides, at once or with a flip.
 * Create makes a fixed set of sprite renderers, and SetFace later swaps the sprites in them, so a
 * card can be dealt again without being rebuilt. faceUp_ holds the logical side while ShowSide
 * changes the picture, and during a flip the two differ until the card is edge-on. Changes of side
 * and scale therefore have to reckon with the running sequence in flip_.
 */
#include "app/main/DemoCard.h"

#include <cstdio>

#include "platform/input/BoxCollider2D.h"
#include "platform/input/LayerMask.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/tween/Shortcuts.h"
#include "platform/ui/SortingGroup.h"
#include "platform/ui/SpriteRenderer.h"

namespace Lumo {

namespace {

using platform::render::SpriteLibrary;

constexpr const char* kSuitWords[] = {"spade", "dia", "heart", "club"};

// Layers within the card: shadow, the face's sprites, the back over them.
constexpr int kShadowOrder = 0;
constexpr int kFaceOrder = 1;
// Has to stay above the highest face layer, kFaceOrder + kFaceParts - 1 = 4.
constexpr int kBackOrder = 10;
constexpr int kFaceParts = 4;  // the most sprites a face is made of

platform::SpriteRenderer& AddSprite(platform::GameObject& object, std::shared_ptr<const platform::render::Sprite> sprite,
                                    int order) {
    auto& renderer = object.AddComponent<platform::SpriteRenderer>();
    renderer.SetSprite(std::move(sprite));
    renderer.sortingOrder = order;
    return renderer;
}

// The classic front's sprites of a card, bottom first: the blank face, the
// large centre rank, the small suit mark and the corner index.
std::vector<std::string> FaceSpriteNames(int suit, int rank) {
    // Wild is handled first because its number, 4, lies past the end of kSuitWords; other suits
    // must be 0..3.
    if (suit == DemoCard::kWild) return {"card_bg", "card_wild"};
    const std::string word = kSuitWords[suit];
    const std::string colour = (suit == 1 || suit == 2) ? "red" : "black";
    char num[12];
    // The art counts ranks from zero: rank 1 gives "00" and rank 13 gives "12". A heart king (suit
    // 2, rank 13) thus uses card_red_L_num12, card_heart_s and card_red_num12.
    std::snprintf(num, sizeof num, "%02d", rank - 1);
    return {"card_bg", "card_" + colour + "_L_num" + num, "card_" + word + "_s", "card_" + colour + "_num" + num};
}

}  // namespace

DemoCard& DemoCard::Create(const std::string& name, platform::Transform* parent) {
    platform::GameObject& object = platform::CreateGameObject(name, parent);
    object.SetLayer(platform::LayerMask::kCard);
    auto& collider = object.AddComponent<platform::BoxCollider2D>();
    collider.size = {1.0f, 1.4f};
    auto& card = object.AddComponent<DemoCard>();
    card.group_ = &object.AddComponent<platform::SortingGroup>();

    platform::GameObject& shadow = platform::CreateGameObject("Shadow", &object.transform());
    AddSprite(shadow, SpriteLibrary::Instance().GetSprite("card_shadow"), kShadowOrder);
    card.face_ = &platform::CreateGameObject("Face", &object.transform());
    card.back_ = &platform::CreateGameObject("Back", &object.transform());
    AddSprite(*card.back_, SpriteLibrary::Instance().GetSprite(kBackAtlas, kBackName), kBackOrder);
    for (int i = 0; i < kFaceParts; ++i)
        card.faceParts_.push_back(&AddSprite(platform::CreateGameObject("Part", &card.face_->transform()), nullptr, kFaceOrder + i));
    // Comes after the parts exist, since SetFace fills them; the side shown then agrees with the
    // initial faceUp_ of false.
    card.SetFace(0, 1);
    card.ShowSide(false);
    return card;
}

void DemoCard::SetFace(int suit, int rank) {
    suit_ = suit;
    rank_ = rank;
    const std::vector<std::string> names = FaceSpriteNames(suit, rank);
    for (size_t i = 0; i < faceParts_.size(); ++i) {
        platform::SpriteRenderer& part = *faceParts_[i];
        // A wild has two names, so the other two parts are disabled and lose the sprites of the
        // previous face.
        part.SetEnabled(i < names.size());
        part.SetSprite(i < names.size() ? SpriteLibrary::Instance().GetSprite(kFrontAtlas, names[i]) : nullptr);
    }
}

void DemoCard::SetFaceUp(bool faceUp) {
    // A flip cut short may leave the card narrowed, on the old side and marked as turning, so all
    // three are set again here.
    flip_.Kill();
    turning_ = false;
    faceUp_ = faceUp;
    ShowSide(faceUp);
    transform().SetLocalScale({restScale_, restScale_, 1});
}

void DemoCard::Flip() {
    flip_.Kill(true);
    faceUp_ = !faceUp_;
    turning_ = true;
    const bool side = faceUp_;
    platform::Transform& t = transform();
    // Each half lasts 0.09 s, and the side changes between them, at zero width. The callbacks
    // capture this, which is why OnDestroy kills the sequence.
    flip_ = platform::tween::NewSequence();
    flip_.Append(platform::tween::ScaleX(t, 0.0f, kFlipSeconds * 0.5f).SetEase(platform::tween::Ease::InQuad))
        .AppendCallback([this, side] { ShowSide(side); })
        .Append(platform::tween::ScaleX(t, restScale_, kFlipSeconds * 0.5f).SetEase(platform::tween::Ease::OutQuad))
        .OnComplete([this] { turning_ = false; });
}

void DemoCard::ShowSide(bool faceUp) {
    face_->SetActive(faceUp);
    back_->SetActive(!faceUp);
}

int DemoCard::sortingOrder() const { return group_->sortingOrder; }
// Ordering the group moves the whole card, so the layers inside keep their small numbers.
void DemoCard::SetSortingOrder(int order) { group_->sortingOrder = order; }

void DemoCard::SetRestScale(float scale) {
    restScale_ = scale;
    if (!turning_) transform().SetLocalScale({scale, scale, 1});
}

}  // namespace Lumo
