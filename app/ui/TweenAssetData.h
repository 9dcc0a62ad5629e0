#pragma once
// Tuning of the card animations, authored in assets/TweenAssetData.json and
// handed by the game-scene controller to every card view. There are no
// built-in values: every field must come from the asset, and Load refuses an
// asset that lacks one. Seconds, world units or ratios unless said; eases by
// name ("OutQuad"), curves as key lists [[time, value, inTangent, outTangent], ...].

#include <optional>
#include <string>
#include <string_view>

#include "platform/tween/AnimationCurve.h"
#include "platform/tween/Ease.h"

class TweenAssetData {
public:
    static constexpr const char* kResourceName = "TweenAssetData";

    struct PlayToWaste {
        float durationMove = 0;          // flight time
        float rateDurationMoveX = 0;     // share of the flight for the horizontal move
        float rateDurationMoveY = 0;     // share for the vertical move
        float rateDurationMoveTopY = 0;  // share of the vertical move spent rising
        float additionalYPosMin = 0;     // random extra height of the arc
        float additionalYPosMax = 0;
        float rateDurationRotate = 0;    // share spent spinning
        int rotCountMin = 0;             // random number of full turns
        int rotCountMax = 0;
        float bounceBeforeArrive = 0;    // how long before arrival the bounce starts
        float durationBounce = 0;
        float bouncScaleX = 0;
        platform::tween::AnimationCurve curveBounceX;
        float bouncScaleY = 0;
        platform::tween::AnimationCurve curveBounceY;
    };
    struct WasteToPlay {
        float duration = 0;  // undo flight back to the slot
    };
    struct StockToWaste {
        float duration = 0;
        float dealyFlip = 0;  // delay before the flip
        float durationFlip = 0;
        float durationFlipScaleY = 0;
        float scaleY = 0;     // squash height
        platform::tween::Ease easeScaleY = platform::tween::Ease::Linear;
    };
    struct FlipCard {
        float duration = 0;
    };
    struct MissClick {
        float duration = 0;
        float scale = 0;
        platform::tween::Ease scaleEase = platform::tween::Ease::Linear;
        float rotateAngle = 0;
        int rotCount = 0;
    };
    struct HintPlay {
        float moveDuration = 0;
        float fadeoutDuration = 0;
        float fadeoutAlphaFrom = 0;
        float fadeoutAlphaTo = 0;
        float nextHintDelay = 0;  // pause between successive hint cards
    };
    struct HintStock {
        float moveDuration = 0;
        float fadeoutDuration = 0;
        float fadeoutAlphaFrom = 0;
        float fadeoutAlphaTo = 0;
    };
    struct StockEarnScore {
        float moveDuration = 0;
        float moveDistance = 0;      // card rise
        float rateFadeOutBegin = 0;  // share of the rise before the fade
        float scoreMoveDuration = 0;
        float scoreOffsetY = 0;
        float scoreMoveDistance = 0;
        float interval = 0;          // between cards
    };
    struct AddExtraCard {
        float moveDuration = 0;
        float moveFromY = 0;        // start height
        float rateFadeInBegin = 0;  // share of the move before the fade-in
        float interval = 0;         // between cards
    };

    PlayToWaste playToWaste;
    WasteToPlay wasteToPlay;
    StockToWaste stockToWaste;
    StockToWaste wasteToStock;
    FlipCard flipToFront;
    FlipCard flipToBack;
    MissClick missClick;
    HintPlay hintPlay;
    HintStock hintStock;
    StockEarnScore stockEarnScore;
    AddExtraCard addExtraCards;

    // The asset from its resource; none (logged) when it is missing, does not
    // parse, or lacks a field.
    static std::optional<TweenAssetData> Load();
    // The same from a text; `error` (may be null) names the first problem.
    static std::optional<TweenAssetData> FromJson(std::string_view text, std::string* error = nullptr);
    // The asset the game scene hands its card views, loaded once. Without the
    // resource (logged) every duration reads 0 and each move ends at once.
    static const TweenAssetData& Shared();
};
