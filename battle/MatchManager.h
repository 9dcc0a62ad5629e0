#pragma once
// The battle entry point: one manager on the game scene's object
// "MatchManager", made on first use and gone with its scene. It owns the two
// mode components (PvP set up first, then Survival) and hands them the
// database; it is the one place a cloud function is called, and it picks the
// random battle stage.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/scene/Component.h"
#include "platform/scene/Task.h"

namespace platform {
class GameObject;
}
namespace platform::cloud {
class DatabaseClient;
}
namespace Lumo::Data {
struct DataStageInfo;
class DataStageList;
}  // namespace Lumo::Data

// What the manager asks of a battle mode component.
class MatchMode {
public:
    virtual ~MatchMode() = default;
    // The user confirmed quitting: a match under way goes to its application-quit state.
    virtual void OnAppQuit() = 0;
};

class MatchManager : public platform::ComponentOf<MatchManager> {
public:
    static constexpr std::string_view PATH_DEV_FIREBASE_FUNC = "dev_v2_";

    // Adds a mode component to the manager's object, initialised with the
    // database, and answers it. The modes register theirs before the first
    // Instance; without one the slot stays empty.
    using ModeInstaller = std::function<MatchMode*(platform::GameObject& object, platform::cloud::DatabaseClient* db)>;
    static void SetModeInstallers(ModeInstaller pvp, ModeInstaller survival);
    static void SetPvpInstaller(ModeInstaller pvp);
    static void SetSurvivalInstaller(ModeInstaller survival);

    // The manager, made on a new object "MatchManager" of the active scene when
    // there is none (also after its scene was unloaded).
    static MatchManager& Instance();
    static MatchManager* InstanceOrNull() { return _instance; }

    MatchManager() = default;
    ~MatchManager() override;

    void Awake() override;

    // The entry of "Data/BattleStageList" at a uniformly drawn index; the list
    // is loaded on the first call and kept. None when the list is unavailable.
    const Lumo::Data::DataStageInfo* GetRandomBattleStage();
    // Forwarded to both modes.
    void OnAppQuit();

    // The call task: `funcName` on the facade's functions client (with the
    // developer prefix in developer mode); OnComplete hears the answer text,
    // or a code -1 record when the call did not complete.
    static platform::Task CallFirebaseCloudFunction(std::string funcName, nlohmann::json data,
                                                    std::function<void(const std::string&)> OnComplete);
    // A kept one-shot wait of `duration` seconds that then calls OnTimeout;
    // a new one replaces the kept one.
    void Timer(float duration, std::function<void()> OnTimeout);
    void KillTimeoutTimer();
    bool HasTimeoutTimer() const { return m_timeout.IsRunning(); }

    MatchMode* pvpMode = nullptr;
    MatchMode* survivalMode = nullptr;
    platform::cloud::DatabaseClient* firebaseDB = nullptr;

private:
    void InitializePvp();
    void InitializeSurvival();

    static MatchManager* _instance;
    std::shared_ptr<const Lumo::Data::DataStageList> battleStageList;
    platform::TaskHandle m_timeout;
};
