#pragma once
// The Survival HUD: a gauge per participant ranked live by hit points, of
// which a window of five ranks around the player is shown; the player's own
// big gauge; the participants still in; a toast per drop-out; the offline
// mark. Gauges and toasts come from pools and go back to them.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "battle/SurvivalHud.h"
#include "platform/scene/Component.h"

namespace platform {
class GameObject;
class Image;
class Text;
class Transform;
}  // namespace platform
class ItemOutPlayer;
class SurvivalHPGaugeUI;

class Ctr_SurvivalProgressUI : public platform::ComponentOf<Ctr_SurvivalProgressUI>, public ISurvivalProgressUI {
public:
    static constexpr int WINDOW = 5;

    // The visible ranks [lo, hi] with the player at rank `mine` (0: none) of `count`.
    static std::pair<int, int> VisibleRanks(int mine, int count);

    platform::Transform* poolHPGauge = nullptr;
    platform::Transform* pivotGauge = nullptr;
    // Makes a new gauge (or toast) under the given parent when its pool is empty.
    std::function<SurvivalHPGaugeUI&(platform::Transform& parent)> templateHPGauge;
    platform::Image* imgMyGauge = nullptr;
    std::vector<SurvivalHPGaugeUI*> listHPGauges;
    platform::Text* txtRemainPlayers = nullptr;
    std::function<ItemOutPlayer&(platform::Transform& parent)> templateItemOutPlayer;
    platform::Transform* poolItemOutPlayer = nullptr;
    platform::Transform* pivotOutPlayer = nullptr;
    platform::GameObject* Obj_Offline = nullptr;

    void Show(bool bShow) override;
    void ShowDisconnected(bool bShow) override;
    void SetMyGauge(float rate) override;
    void SetRemainPlayerCount(int count) override;
    ISurvivalHPGauge* AddGauge() override;
    void SortGauges() override;
    void ShowOutPlayer(const std::string& name) override;
    void Clear() override;

private:
    void OnItemFadeOut(ItemOutPlayer& item);
};
