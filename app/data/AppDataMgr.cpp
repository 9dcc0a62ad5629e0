#include "app/data/AppDataMgr.h"

#include <algorithm>

#include "app/AppServices.h"
#include "platform/core/Clock.h"
#include "platform/core/Settings.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

AppDataMgr* AppDataMgr::_instance = nullptr;

AppDataMgr::AppDataMgr() {
    rank_url_root = platform::Settings::Instance().GetString("leaderboard.url", "");
    routines_[Name_Routine::LoadGameData] = [](AppDataMgr& mgr, const void*) { return mgr.LoadGameData(); };
    // The argument, when given, is the cycle's callback (a std::function<void(bool)>).
    routines_[Name_Routine::SaveCloudData] = [](AppDataMgr& mgr, const void* arg) {
        auto callback = arg ? *static_cast<const std::function<void(bool)>*>(arg) : std::function<void(bool)>{};
        return mgr.SaveCloudData(std::move(callback));
    };
}

AppDataMgr::~AppDataMgr() {
    if (_instance == this) _instance = nullptr;
}

AppDataMgr& AppDataMgr::Instance() {
    if (_instance == nullptr) {
        auto& object = platform::CreateGameObject("AppDataMgr");
        object.AddComponent<AppDataMgr>();  // Awake registers it
    }
    return *_instance;
}

bool AppDataMgr::isExist() { return _instance != nullptr; }

void AppDataMgr::Awake() {
    _instance = this;
    platform::DontDestroyOnLoad(gameObject());
}

void AppDataMgr::Start() {
    // The desktop build has one pointer and the engine's own fixed frame rate
    // (60 per second), so there is no multi-touch or frame-rate switch to set.
}

// ---- named tasks ----

bool AppDataMgr::isRunning_Coroutine(Name_Routine _enum) const {
    return std::find(List_RunningCoroutines.begin(), List_RunningCoroutines.end(), _enum) !=
           List_RunningCoroutines.end();
}

platform::TaskHandle AppDataMgr::StartCoroutine_Enum(Name_Routine _enum, const void* _obj) {
    if (isRunning_Coroutine(_enum)) return {};
    const auto routine = routines_.find(_enum);
    if (routine == routines_.end()) return {};
    // Registered before the task starts: it runs at once up to its first wait
    // and may end its own name on the way.
    List_RunningCoroutines.push_back(_enum);
    platform::TaskHandle handle = StartTask(routine->second(*this, _obj));
    if (handle == platform::TaskHandle{}) {  // refused: the object is inactive
        ForgetName(_enum);
        return {};
    }
    if (handle.IsRunning()) runningTasks_[_enum] = handle;
    return handle;
}

void AppDataMgr::EndCoroutine_Enum(Name_Routine _enum) {
    const auto task = runningTasks_.find(_enum);
    if (task != runningTasks_.end()) {
        const platform::TaskHandle handle = task->second;
        runningTasks_.erase(task);
        StopTask(handle);
    }
    ForgetName(_enum);
}

void AppDataMgr::ForgetName(Name_Routine _enum) {
    const auto it = std::find(List_RunningCoroutines.begin(), List_RunningCoroutines.end(), _enum);
    if (it != List_RunningCoroutines.end()) List_RunningCoroutines.erase(it);
}

void AppDataMgr::SetRoutine(Name_Routine _enum, RoutineFactory factory) { routines_[_enum] = std::move(factory); }

// ---- small operations ----

std::string AppDataMgr::GetLogString_SelectSkins() const {
    return std::to_string(Data_User.Selected_CardFrontSkin) + "," + std::to_string(Data_User.Selected_CardBackSkin) +
           "," + std::to_string(Data_User.Selected_GameBgSkin);
}

platform::Task AppDataMgr::DelayCall(float dealy, std::function<void()> OnFinished) {
    co_await platform::WaitSeconds(dealy);
    if (OnFinished) OnFinished();
}

void AppDataMgr::CheckLocalPushSend() {
    // Reminders at 18:00 local on each of the next three days: 42, 66 and 90
    // hours after the start of today.
    const platform::DateTime now = platform::Clock::Now();
    const platform::DateTime today = platform::Clock::LocalMidnight();
    for (int hours : {42, 66, 90}) {
        const auto delay = today.AddHours(hours) - now;
        const int seconds = static_cast<int>(delay.TotalSeconds());
        AppServices::Get().LocalPushSend(seconds, hours, "Push MSG", "");
    }
}

void AppDataMgr::OnApplicationPause(bool paused) {
    auto& services = AppServices::Get();
    if (paused) {
        services.Log_app_status("background");
        return;
    }
    services.Log_app_status("foreground");
    services.LogSetUserProperty("last_login_date", services.Time_PST_now().ToString("yyyy-MM-dd HH:mm:ss"));
}
