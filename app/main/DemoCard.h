#pragma once
// A card of the demo board: a shadow, the face (composed of the front skin's
// sprites) and the back, sorted together as one item at the card's order, with
// a box collider on the "Card" layer for the board's hit test. Flip turns it
// over at once and shows a quick half-turn: the card narrows to an edge,
// changes side, and widens again.

#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/tween/Tween.h"

namespace platform {
class GameObject;
class SortingGroup;
class SpriteRenderer;
class Transform;
}  // namespace platform

namespace Lumo {

class DemoCard : public platform::ComponentOf<DemoCard> {
public:
    // Art suits: 0 spade, 1 diamond, 2 heart, 3 club, 4 wild.
    static constexpr int kWild = 4;
    static constexpr const char* kFrontAtlas = "Atlas/CardFront/card_front_classic";
    static constexpr const char* kBackAtlas = "Atlas/CardBack/card_back";
    static constexpr const char* kBackName = "card_back_classic_blue";
    static constexpr float kFlipSeconds = 0.18f;

    // A new card object under `parent` (a root when null).
    static DemoCard& Create(const std::string& name, platform::Transform* parent);

    DemoCard() = default;

    // Shows this card (rank 1..13) on the face; the side shown stays.
    void SetFace(int suit, int rank);
    int suit() const { return suit_; }
    int rank() const { return rank_; }

    bool faceUp() const { return faceUp_; }
    // Shows a side at once, with no animation.
    void SetFaceUp(bool faceUp);
    // Turns the card over: faceUp() changes now, the picture within kFlipSeconds.
    void Flip();
    bool turning() const { return turning_; }

    int sortingOrder() const;
    void SetSortingOrder(int order);
    // The card's scale at rest (the flip returns to it).
    void SetRestScale(float scale);

protected:
    void OnDestroy() override { flip_.Kill(); }

private:
    void ShowSide(bool faceUp);

    platform::GameObject* face_ = nullptr;
    std::vector<platform::SpriteRenderer*> faceParts_;
    platform::GameObject* back_ = nullptr;
    platform::SortingGroup* group_ = nullptr;
    int suit_ = 0;
    int rank_ = 1;
    bool faceUp_ = false;
    bool turning_ = false;
    float restScale_ = 1.0f;
    platform::tween::Sequence flip_;
};

}  // namespace Lumo
