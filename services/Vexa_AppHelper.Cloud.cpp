// The cloud copy of the player's progress and the facade's cloud documents.

#include <filesystem>
#include <memory>

#include "app/define/UserGameData.h"
#include "platform/cloud/DatabaseClient.h"
#include "platform/cloud/FileStorage.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "services/CloudSaveDocument.h"
#include "services/Vexa_AppHelper.h"

namespace {

// One read of the cloud save: answered exactly once, by the read or by the
// first disconnection, whichever comes first. Each load has its own, so
// overlapping loads (a save cycle and a sign-in) all get their answer.
// Why a read of the cloud save ended without an answer: "faulted" when the
// connection broke it off, "canceled" when the server refused it (its rules
// or the caller's identity), "failed" for any other end (a bad path, a server
// failure).
std::string ReadFailureReason(const platform::cloud::Error& error) {
    using platform::cloud::ErrorCode;
    switch (error.code) {
    case ErrorCode::Disconnected: return "faulted";
    case ErrorCode::PermissionDenied:
    case ErrorCode::Unauthenticated: return "canceled";
    default: return "failed";
    }
}

// Shared by the read callback and the connection watch, and kept alive by whichever of them still
// holds it.
struct PendingLoad {
    CloudLoadCallback callBack;
    // Zero means no subscription is recorded, and the answer then skips Unsubscribe.
    platform::cloud::SubscriptionId watch = 0;
    bool answered = false;
};

}  // namespace

// The result holds a success flag, the JSON text and a failure reason. Success without text means
// the player has no cloud copy, which callers must keep apart from a failed read.
void Vexa_AppHelper::LoadDB_UserData(const std::string& userId, CloudLoadCallback callBack) {
    if (!IsCloudUsable()) {
        if (callBack) callBack({false, std::nullopt, "network_not_connected"});
        return;
    }
    if (userId.empty()) {
        if (callBack) callBack({false, std::nullopt, "not_login"});
        return;
    }
    auto pending = std::make_shared<PendingLoad>();
    pending->callBack = std::move(callBack);
    platform::cloud::DatabaseClient* db = m_database.get();
    // db is a plain pointer into the facade, so it may be used only while this token is alive. The
    // caller's callback still runs once the token has expired; just the unsubscribe is left out.
    std::weak_ptr<bool> alive = m_alive;
    auto answer = [pending, db, alive](CloudLoadResult result) {
        if (pending->answered) return;
        // Set before the unsubscribe and the callback, so that a second answer arriving during
        // either one returns at the check above.
        pending->answered = true;
        if (!alive.expired() && pending->watch) db->Unsubscribe(pending->watch);
        if (pending->callBack) pending->callBack(result);
    };
    db->GetValue(DatabasePath(platform::Format("save_data/{0}", userId)),
                 [answer](const platform::cloud::ReadResult& read) {
                     if (read.error) {
                         answer({false, std::nullopt, ReadFailureReason(read.error)});
                     } else if (!read.snapshot.Exists()) {
                         answer({true, std::nullopt, {}});  // no cloud copy yet
                     } else {
                         answer({true, read.snapshot.GetRawJsonValue(), {}});
                     }
                 });
    const bool devMode = m_devMode;
    // Watches the connection while the read is open, so a request that would otherwise hang
    // offline still gets an answer.
    pending->watch = db->Subscribe(platform::cloud::DatabaseClient::kConnectedPath,
                                   [answer, devMode](const platform::cloud::ValueChangedEvent& event) {
                                       // Only a plain false value counts as a disconnection; an
                                       // error event or the value true leaves the read running.
                                       if (event.error || event.snapshot.Value() != false) return;
                                       if (devMode) LUMO_LOG_ERROR(">> THIS IS INFINITE LOOP!! <<");
                                       answer({false, std::nullopt, "network_gone_offline"});
                                   });
}

// Writes to the path LoadDB_UserData reads: user "42" gives "save_data/42", passed through
// DatabasePath. Both must change together or saves will not be found again. The two early refusals
// have their own reasons, while a write error is reported as "failed" whatever its code.
void Vexa_AppHelper::SaveDB_UserData(const AppDefine::UserGameData& data, CloudSaveCallback callBack) {
    if (!IsCloudUsable()) {
        if (callBack) callBack(false, "not_Connected");
        return;
    }
    if (data.UserID.empty()) {
        if (callBack) callBack(false, "not_Login");
        return;
    }
    LUMO_LOG_ERROR(platform::Format("[SAVE] : save_data/{0}", data.UserID));
    m_database->SetRawJsonValue(DatabasePath(platform::Format("save_data/{0}", data.UserID)),
                                GetUserDataDB_SaveString(data), [callBack](const platform::cloud::Error& error) {
                                    if (!callBack) return;
                                    if (error)
                                        callBack(false, "failed");
                                    else
                                        callBack(true, "success");
                                });
}

std::string Vexa_AppHelper::GetUserDataDB_SaveString(const AppDefine::UserGameData& data) const {
    return Vexa::CloudSaveDocument::Build(data, IsAndroid());
}

// data is passed on as a non-const reference, so the merge can change the caller's object; an
// empty loadData is handed on as it is.
bool Vexa_AppHelper::NeedSaveLoadDBDataCompaire(AppDefine::UserGameData& data,
                                                const std::optional<std::string>& loadData, bool signinLoad,
                                                const CloudMergeSeason& season) {
    return Vexa::CloudSaveDocument::Merge(data, loadData, signinLoad, season);
}

// Refuses text that is not a JSON object, as well as a missing sign-in or database. The document
// is stored under the table name and m_userId, without DatabasePath; LoadGameDataCloud builds the
// same path and must stay in step.
void Vexa_AppHelper::SaveGameDataCloud(const std::string& tableName, const std::string& saveJsonData,
                                       std::function<void(bool)> callback) {
    // The false argument turns exceptions off, so bad text yields a discarded value that the check
    // below catches. The ordered type keeps members in insertion order, which the default JSON
    // type would sort by key.
    auto parsed = nlohmann::ordered_json::parse(saveJsonData, nullptr, false);
    if (!isLoginGPGS_AGC() || !isAbleFirebaseDB() || parsed.is_discarded() || !parsed.is_object()) {
        if (callback) callback(false);
        return;
    }
    // "auth_type" goes in front as a member of the parsed document, so any
    // valid object (an empty one included) stays valid JSON.
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    // On Android {"a":1} becomes {"auth_type":"gpgs","a":1}. An "auth_type" already present in the
    // input is skipped in the loop, so this value wins.
    document["auth_type"] = IsAndroid() ? "gpgs" : "agc";
    for (auto& [key, value] : parsed.items())
        if (key != "auth_type") document[key] = value;
    m_database->SetRawJsonValue(platform::Format("{0}/{1}", tableName, m_userId), document.dump(),
                                [callback](const platform::cloud::Error& error) {
                                    if (callback) callback(!error);
                                });
}

// On failure the string holds a reason, on success the stored JSON, which includes the "auth_type"
// member that SaveGameDataCloud added. There is no existence check as in LoadDB_UserData: success
// means the read ended without an error.
void Vexa_AppHelper::LoadGameDataCloud(const std::string& tableName,
                                       std::function<void(bool, const std::string&)> callback) {
    if (!isLoginGPGS_AGC() || !isAbleFirebaseDB()) {
        if (callback) callback(false, "NONE_INIT");
        return;
    }
    m_database->GetValue(platform::Format("{0}/{1}", tableName, m_userId),
                         [callback](const platform::cloud::ReadResult& read) {
                             if (!callback) return;
                             if (read.error)
                                 callback(false, "failed");
                             else
                                 callback(true, read.snapshot.GetRawJsonValue());
                         });
}

namespace {

// A relative path that stays inside the folder it is joined to.
bool StaysInside(const std::string& relative) {
    // Folds "." and ".." by text alone, without looking at the disk. "a/../b" becomes "b" and
    // passes, "a/../../b" becomes "../b" and is refused.
    const std::filesystem::path path = std::filesystem::path(relative).lexically_normal();
    // Joining an absolute path with "/" would replace the folder on the left instead of extending
    // it, so such paths are refused here.
    if (path.empty() || path.is_absolute() || path.has_root_name()) return false;
    const auto first = *path.begin();
    // After folding, a leading ".." is the sign of a path that climbs out, and "." is what remains
    // of one such as "a/..", which names the folder itself.
    return first != ".." && first != ".";
}

}  // namespace

// Checks the arguments, then leaves the transfer to the StorageDownload task. savePath may have
// several levels, but fileName must be a bare name: "a.json" is accepted, "sub/a.json" is refused.
void Vexa_AppHelper::LoadStorageFileToSave(const std::string& loadPath, const std::string& savePath,
                                           const std::string& fileName, std::function<void(bool)> callBack) {
    const std::string bucket = Settings ? Settings->Url_Storage : std::string();
    if (bucket.empty() || loadPath.empty() || savePath.empty() || fileName.empty()) {
        if (callBack) callBack(false);
        return;
    }
    // The caller names the local folder and file; neither may leave the data folder.
    if (!StaysInside(savePath) || !StaysInside(fileName) ||
        std::filesystem::path(fileName).lexically_normal().has_parent_path()) {
        LUMO_LOG_ERROR("LoadStorageFileToSave: refused local path " + savePath + "/" + fileName);
        if (callBack) callBack(false);
        return;
    }
    // Created on the first valid call and kept, so a later change of Url_Storage is not picked up.
    // StorageDownload relies on it being set.
    if (!m_storage) {
        std::filesystem::path folder(bucket);
        if (folder.is_relative()) folder = platform::DataFolder::Path() / folder;
        m_storage = std::make_unique<platform::cloud::FileStorage>(folder);
    }
    // Stored before the task starts, because StorageDownload takes the callback from this member
    // when it ends.
    Callback_LoadStorageFileToSave = std::move(callBack);
    std::filesystem::path local = platform::DataFolder::Path();
    // Off mobile the files go below an extra folder: savePath "maps" and file "a.json" end up in
    // testResource/maps/a.json inside the data folder.
    if (!IsMobilePlatform()) local /= "testResource";
    local /= savePath;
    StartTask(StorageDownload(loadPath + "/" + fileName, local / fileName));
}

// A coroutine that waits frame by frame. Its parameters are values because it outlives the call
// that started it, and references to the caller's strings would dangle after the first wait.
platform::Task Vexa_AppHelper::StorageDownload(std::string objectPath, std::filesystem::path localFile) {
    // Folder and file-check errors are not reported separately; if the folder can't be made, the
    // presence check at the end tells the outcome.
    std::error_code ignored;
    std::filesystem::create_directories(localFile.parent_path(), ignored);
    // Shared with the download callback, so the flag stays valid even if one side is destroyed
    // before the other.
    auto ended = std::make_shared<bool>(false);
    m_storage->Download(objectPath, localFile, [ended, objectPath](const platform::cloud::Error& error) {
        if (error) LUMO_LOG_ERROR("LoadStorageFileToSave: " + objectPath + ": " + error.message);
        *ended = true;
    });
    while (!*ended) co_await platform::NextFrame();
    co_await platform::NextFrame();
    // The answer depends on whether a regular file is there, not on the error, which is just
    // logged.
    const bool present = std::filesystem::is_regular_file(localFile, ignored);
    // Moved out and cleared before the call, so the callback can itself start another
    // LoadStorageFileToSave without its new callback being wiped afterwards.
    auto callBack = std::move(Callback_LoadStorageFileToSave);
    Callback_LoadStorageFileToSave = nullptr;
    if (callBack) callBack(present);
}

// Does nothing once SEND_AGREE is set. An empty m_evUuid is refused because it is the key of the
// record.
void Vexa_AppHelper::SaveCloud_AgreeData() {
    if (platform::Preferences::GetInt("SEND_AGREE", 0) > 0 || !IsCloudUsable() || m_evUuid.empty()) return;
    const nlohmann::json record = {{"timestamp", platform::Clock::Now().ToString()},
                                   {"OS", Settings ? Settings->RunPlatform : std::string()}};
    // Marked sent only once the server has it, so a failed write is tried
    // again by a later call instead of being lost for good.
    m_database->SetValue(platform::Format("agree_data/{0}", m_evUuid), record,
                         [](const platform::cloud::Error& error) {
                             // The callback captures nothing and uses just the static Preferences
                             // calls, so it needs no alive check.
                             if (error) return;
                             platform::Preferences::SetInt("SEND_AGREE", 1);
                             platform::Preferences::Save();
                         });
}
