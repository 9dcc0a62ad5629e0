// The cloud copy of the player's progress: the data manager's side of it
// (whose record, when to merge, the save cycle); the reads, writes, document
// and merge rules are the services'.

#include <memory>

#include "app/data/AppDataMgr.h"
#include "app/season/BattleSeasonManager.h"
#include "platform/scene/Task.h"

namespace {

// One answer awaited by the save cycle, which polls it once per frame.
template <class Result>
struct Pending {
    bool done = false;
    Result result{};
};

// Owned by the callback handed to the services: the first call sets the
// answer. A callback dropped without ever being called (its services gone
// mid-call) still ends the wait, with `dropped` as the answer, so the cycle
// always ends and frees its name.
template <class Result>
class AnswerOnce {
public:
    AnswerOnce(std::shared_ptr<Pending<Result>> pending, Result dropped)
        : pending_(std::move(pending)), dropped_(std::move(dropped)) {}
    AnswerOnce(const AnswerOnce&) = delete;
    AnswerOnce& operator=(const AnswerOnce&) = delete;
    ~AnswerOnce() { Set(std::move(dropped_)); }

    void Set(Result result) {
        if (pending_->done) return;
        pending_->done = true;
        pending_->result = std::move(result);
    }

private:
    std::shared_ptr<Pending<Result>> pending_;
    Result dropped_;
};

struct SaveAnswer {
    bool ok = false;
    std::string message;
};

CloudMergeSeason CurrentSeason() {
    CloudMergeSeason season;
    season.initialised = BattleSeasonManager::isExist() && BattleSeasonManager::Instance().Initialized();
    if (season.initialised) season.currentSeasonKey = BattleSeasonManager::Instance().CurrentSeasonEndTimeString();
    season.savePlayedSeason = [](const std::string& week) {
        BattleSeasonManager::Instance().SavePlayBattleSeasonByLoad(week);
    };
    return season;
}

}  // namespace

void AppDataMgr::LoadDB_UserData(CloudLoadCallback callBack) {
    AppServices::Get().LoadDB_UserData(Data_User.UserID, std::move(callBack));
}

void AppDataMgr::SaveDB_UserData(CloudSaveCallback callBack) {
    AppServices::Get().SaveDB_UserData(Data_User, std::move(callBack));
}

std::string AppDataMgr::GetUserDataDB_SaveString() const {
    return AppServices::Get().GetUserDataDB_SaveString(Data_User);
}

bool AppDataMgr::NeedSaveLoadDBDataCompaire(const std::optional<std::string>& loadData, bool signinLoad) {
    const bool rewrite = AppServices::Get().NeedSaveLoadDBDataCompaire(Data_User, loadData, signinLoad, CurrentSeason());
    SaveUserData_Local();
    return rewrite;
}

void AppDataMgr::LoadDB_Compaire_Save(std::function<void(bool)> callback) {
    if (isRunning_Coroutine(Name_Routine::SaveCloudData) || Data_User.UserID.empty()) {
        if (callback) callback(false);
        return;
    }
    // The task takes its own copy of the callback before this returns.
    if (StartCoroutine_Enum(Name_Routine::SaveCloudData, &callback) == platform::TaskHandle{} && callback)
        callback(false);  // no task could start (the manager's object is inactive)
}

platform::Task AppDataMgr::SaveCloudData(std::function<void(bool)> callback) {
    bool inStep = false;

    auto load = std::make_shared<Pending<CloudLoadResult>>();
    auto loadAnswer = std::make_shared<AnswerOnce<CloudLoadResult>>(
        load, CloudLoadResult{false, std::nullopt, "failed"});
    LoadDB_UserData([loadAnswer](const CloudLoadResult& result) { loadAnswer->Set(result); });
    loadAnswer.reset();  // from here on only the services hold it
    // The wait conditions capture plain pointers to what the frame owns: g++ 12
    // destroys the captures of a co_await operand twice, which would release a
    // captured shared_ptr early and let the answer be freed under the task.
    const Pending<CloudLoadResult>* loaded = load.get();
    co_await platform::WaitUntil([loaded] { return loaded->done; });

    // A failed load merges nothing and writes nothing: a fresh record (after
    // an unreadable file, say) never replaces a cloud copy it has not seen.
    if (load->result.ok) {
        co_await platform::WaitSeconds(0.1f);
        if (NeedSaveLoadDBDataCompaire(load->result.text, false)) {
            auto save = std::make_shared<Pending<SaveAnswer>>();
            auto saveAnswer = std::make_shared<AnswerOnce<SaveAnswer>>(save, SaveAnswer{false, "failed"});
            SaveDB_UserData([saveAnswer](bool ok, const std::string& message) { saveAnswer->Set({ok, message}); });
            saveAnswer.reset();
            const Pending<SaveAnswer>* saved = save.get();
            co_await platform::WaitUntil([saved] { return saved->done; });
            inStep = save->result.ok;
        } else {
            inStep = true;
        }
    }

    // The name is freed first, so the callback may start the next cycle.
    EndCoroutine_Enum(Name_Routine::SaveCloudData);
    if (callback) callback(inStep);
}

void AppDataMgr::SaveCloud_AgreeData() { AppServices::Get().SaveCloud_AgreeData(); }
