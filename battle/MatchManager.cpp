/*
 * Builds the battle modes through installers registered beforehand, so this code needs no
 * knowledge of their concrete types. Instance creates the scene object, whose Awake fetches the
 * database and then runs both installers with it. Installers registered after that don't affect
 * the existing manager. The stage list is loaded lazily, and the timer is a single task slot.
 */
#include "battle/MatchManager.h"

#include "battle/BattleBackend.h"
#include "engine/data/DataStageList.h"
#include "engine/data/StageListLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "services/Vexa_AppHelper.h"

MatchManager* MatchManager::_instance = nullptr;

namespace {

// A local static is built on first use, so a mode may register during static initialisation,
// whatever the order of the source files.
MatchManager::ModeInstaller& PvpInstaller() {
    static MatchManager::ModeInstaller installer;
    return installer;
}
MatchManager::ModeInstaller& SurvivalInstaller() {
    static MatchManager::ModeInstaller installer;
    return installer;
}

}  // namespace

void MatchManager::SetModeInstallers(ModeInstaller pvp, ModeInstaller survival) {
    PvpInstaller() = std::move(pvp);
    SurvivalInstaller() = std::move(survival);
}

void MatchManager::SetPvpInstaller(ModeInstaller pvp) { PvpInstaller() = std::move(pvp); }

void MatchManager::SetSurvivalInstaller(ModeInstaller survival) { SurvivalInstaller() = std::move(survival); }

MatchManager& MatchManager::Instance() {
    if (_instance) return *_instance;
    auto& object = platform::Engine::Current().scenes().ActiveScene().CreateGameObject("MatchManager");
    auto& manager = object.AddComponent<MatchManager>();
    _instance = &manager;  // also set by Awake; the object starts active, so Awake has run
    return manager;
}

MatchManager::~MatchManager() {
    // Only the registered manager clears the pointer; destroying a second one leaves the first
    // reachable.
    if (_instance == this) _instance = nullptr;
}

void MatchManager::Awake() {
    if (!_instance) _instance = this;
    Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull();
    // Without the helper the database is null, and the installers still run and receive that null.
    firebaseDB = helper ? helper->Database() : nullptr;
    InitializePvp();
    InitializeSurvival();
}

void MatchManager::InitializePvp() {
    if (PvpInstaller()) pvpMode = PvpInstaller()(gameObject(), firebaseDB);
}

void MatchManager::InitializeSurvival() {
    if (SurvivalInstaller()) survivalMode = SurvivalInstaller()(gameObject(), firebaseDB);
}

const Lumo::Data::DataStageInfo* MatchManager::GetRandomBattleStage() {
    if (!battleStageList) {
        // A failed load isn't remembered, so the next call tries again.
        auto loaded = Lumo::Data::StageListLoader::Instance().Load(Lumo::GAME_MODE::BATTLE);
        if (!loaded) {
            LUMO_LOG_ERROR("[MatchManager] the battle stage list is unavailable: " + loaded.error);
            return nullptr;
        }
        battleStageList = std::move(loaded.list);
    }
    const auto& stages = battleStageList->m_listStage;
    if (stages.empty()) return nullptr;
    // Relies on an exclusive upper bound: 3 stages give an index from 0 to 2. The pointer leads
    // into the kept list, so it must not outlive the manager's hold on it.
    return &stages[static_cast<size_t>(platform::Random::Range(0, static_cast<int>(stages.size())))];
}

void MatchManager::OnAppQuit() {
    if (pvpMode) pvpMode->OnAppQuit();
    if (survivalMode) survivalMode->OnAppQuit();
}

platform::Task MatchManager::CallFirebaseCloudFunction(std::string funcName, nlohmann::json data,
                                                       std::function<void(const std::string&)> OnComplete) {
    Vexa_AppHelper* helper = Vexa_AppHelper::InstanceOrNull();
    // A missing helper passes a null client, which CallCloudFunction answers with a code -1
    // record, so OnComplete is still called.
    return BattleBackend::CallCloudFunction(helper ? helper->firebaseFuncs() : nullptr, helper && helper->DevMode(),
                                            std::move(funcName), std::move(data), std::move(OnComplete));
}

namespace {

// Takes its arguments by value so that they live in the coroutine's frame through the wait.
platform::Task WaitThen(float duration, std::function<void()> OnTimeout) {
    co_await platform::WaitSeconds(duration);
    if (OnTimeout) OnTimeout();
}

}  // namespace

void MatchManager::Timer(float duration, std::function<void()> OnTimeout) {
    // The old wait is stopped before its handle is overwritten; otherwise it would run on and call
    // its own OnTimeout with nothing left to stop it.
    KillTimeoutTimer();
    m_timeout = StartTask(WaitThen(duration, std::move(OnTimeout)));
}

void MatchManager::KillTimeoutTimer() {
    if (m_timeout.IsRunning()) StopTask(m_timeout);
    m_timeout.Reset();
}
