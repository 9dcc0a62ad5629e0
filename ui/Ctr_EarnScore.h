#pragma once
// A floating "+points" text over a card: placed over the card's screen point
// on the canvas, it rises and then hands itself back through the callback
// (the controller returns it to its pool).

#include <functional>

#include "app/ui/TweenAssetData.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "play/ScreenInterfaces.h"

namespace platform {
class RectTransform;
class Text;
}  // namespace platform

class Ctr_EarnScore : public platform::ComponentOf<Ctr_EarnScore>, public IEarnScore {
public:
    platform::RectTransform* canvasRect = nullptr;  // the rectangle the widget is placed in
    platform::Text* txtScore = nullptr;

    platform::GameObject& ScreenObject() override { return gameObject(); }
    void SetCanvasRect(platform::RectTransform* rect) override { canvasRect = rect; }
    // `targetCardPos` is a world position; `OnComplete` runs when the rise ends.
    void Show(int score, platform::Vector3 targetCardPos, const TweenAssetData::StockEarnScore& tweenInfo,
              std::function<void()> OnComplete) override;

    void RemapReferences(const platform::ObjectMap& map) override;
};
