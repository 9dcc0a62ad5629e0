#pragma once
// The global game manager: one small component on a kept object, made with
// the first scene that needs it and alive for the rest of the run. It seeds
// the shared random source, holds the ads component, grants the card-front
// and card-back skins the player's tier has reached, counts the theme notices
// (the dots on the game, options and theme menus), carries the tier reward
// ad's flag to the next interstitial gate, and tells the reminder scheduler
// the time once per frame so due reminders are shown.

#include <cstdint>

#include "platform/scene/Component.h"

namespace ZAV::NetworkSystem {
class Ad;
}

namespace ZAV::Common {

class GameManager : public platform::Component {
public:
    // The manager of the run, made on first use on a new kept object
    // "GameManager" with its ads component beside it.
    static GameManager& Instance();
    static GameManager* InstanceOrNull();
    // The instance's ads component (null before it is wired).
    static NetworkSystem::Ad* AD();

    ~GameManager() override;

    // The seed given to the shared random source at creation: a high-resolution
    // clock reading, so two runs practically never share their draws.
    static uint64_t MakeRandomSeed();

    // Any of the three notice counts is above 0.
    bool IsNotiTheme() const;
    // Grant the tier skins reached (saving the user data once when any was
    // added) and recount the unopened notices of tier skins.
    void CheckNewThemeFrontNotice();
    void CheckNewThemeBackNotice();
    // Every owned ad-unlocked card front shows its ad counter complete.
    void CheckAlreadyGetCardFrontThemeAD();

    NetworkSystem::Ad* m_ad = nullptr;  // wired by Instance (or the scene's builder)
    bool DevMode = false;               // not read by the game
    int32_t NotiCardFrontThemeCount = 0;
    int32_t NotiCardBackThemeCount = 0;
    int32_t NotiBGThemeCount = 0;       // nothing counts background notices
    // A tier reward ad was granted since the last interstitial gate.
    bool IsWatchTierUpRewardAD = false;
    uint64_t randomSeed = 0;            // what Awake seeded with

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;
};

}  // namespace ZAV::Common
