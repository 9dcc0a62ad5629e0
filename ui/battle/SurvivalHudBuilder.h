#pragma once
// Builds the Survival HUD: a column at the left edge of the safe area (it
// suits both orientations: the board stays centred beside it), with the
// player's big gauge and the participants-left text on top, the ranked
// gauges below, the drop-out toasts under them and the offline mark.

namespace platform {
class RectTransform;
class Transform;
}  // namespace platform
class Ctr_SurvivalProgressUI;
class ItemOutPlayer;
class SurvivalHPGaugeUI;

namespace SurvivalHudBuilder {

// The HUD under `safeArea`, hidden until a game shows it.
Ctr_SurvivalProgressUI& Build(platform::RectTransform& safeArea);
// One gauge row and one toast, as the pools make them.
SurvivalHPGaugeUI& MakeGauge(platform::Transform& parent);
ItemOutPlayer& MakeOutToast(platform::Transform& parent);

}  // namespace SurvivalHudBuilder

class InGameMgr;
namespace platform {
class Scene;
}

namespace SurvivalHudBuilder {

// Builds the HUD and the actor pools into a game scene and hands them to its
// controller.
void BuildInto(platform::Scene& scene, InGameMgr& controller);
// Adds that builder to every game scene, and points the Survival match at
// the scene's controller (the game start and the final rank).
void Register();

}  // namespace SurvivalHudBuilder
