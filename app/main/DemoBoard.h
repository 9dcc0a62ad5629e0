#pragma once
// The demo table: the engine's deal of the first classic stage laid out as
// card sprites on the green felt, with a stock and a waste below it, fitted
// to the screen whenever its size changes (the orientation follows). A tap on
// the board turns over the top-most card under it (the highest sorting order
// among the "Card" colliders there) with a flip sound; taps on the widgets
// never reach the cards.

#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {
class Camera;
class RectTransform;
class SpriteRenderer;
namespace audio {
class AudioDevice;
class ClipLibrary;
}  // namespace audio
}  // namespace platform

namespace Lumo {

class DemoCard;
class DemoToast;

class DemoBoard : public platform::ComponentOf<DemoBoard> {
public:
    // The classic three-peak layout, stage 1 of the winning list.
    static constexpr int kStage = 1;
    static constexpr int kFirstSeed = 1;
    static constexpr int kStockCards = 3;
    // The orthographic half-height of the view, world units.
    static constexpr float kViewHalfHeight = 5.0f;

    // What the scene's builder made for the board to arrange.
    struct Parts {
        platform::Camera* camera = nullptr;
        platform::SpriteRenderer* felt = nullptr;
        platform::RectTransform* logo = nullptr;
        platform::RectTransform* button = nullptr;
        platform::RectTransform* toast = nullptr;
        DemoToast* toastView = nullptr;
        // Plays the taps' sounds; may be null (no sound). Must outlive the board.
        platform::audio::AudioDevice* audio = nullptr;
    };

    DemoBoard() = default;
    void Wire(const Parts& parts);

    // Deals the stage with `seed` and lays the cards out; false (logged) when
    // the engine refused the deal (the cards then stay as they were).
    bool Deal(int seed);
    // Deals the next seed and says so in the toast.
    void DealNext();
    int seed() const { return seed_; }

    // The board's cards in slot order, then the stock (bottom first), then the waste.
    const std::vector<DemoCard*>& cards() const { return cards_; }
    int slotCount() const { return static_cast<int>(slots_.size()); }
    // The top-most card at a screen point, or null.
    DemoCard* CardAt(platform::Vector2 screen) const;
    // Where a card's centre is on the screen, in pixels from the bottom-left.
    platform::Vector2 ScreenPointOf(const DemoCard& card) const;

protected:
    void Start() override;
    void Update() override;

private:
    struct Slot {
        platform::Vector2 position;  // layout units
        float scale = 1.0f;
        float rotation = 0.0f;  // degrees
        int order = 0;
    };
    void Layout();
    void FitFelt(float viewWidth, float viewHeight);
    void LayoutHud(bool portrait);
    DemoCard& CardAtIndex(size_t index);
    void PlaySound(std::string_view clip);

    Parts parts_;
    std::shared_ptr<platform::audio::ClipLibrary> clips_;
    std::vector<Slot> slots_;  // board slots, then the stock, then the waste
    std::vector<DemoCard*> cards_;
    int seed_ = kFirstSeed;
    int nextChannel_ = 0;
    int laidOutWidth_ = 0;
    int laidOutHeight_ = 0;
};

}  // namespace Lumo
