/*
 * Lets tests drive the data manager without a device or a network. SetUp puts the process-wide
 * state (data folder, preferences, clock, random source, services) into a known condition before
 * it creates the engine, and TearDown destroys the engine first and then undoes that state, so
 * tests do not influence each other. The data manager calls the recording services, which answer
 * from plain fields a test may change at any time and append what they are told to lists the test
 * reads afterwards. Work that spans frames moves on only when a test steps the engine.
 */
#pragma once
// A headless run of the data manager: a temporary data folder, a test clock,
// a seeded random source, one engine stepped frame by frame, and services that
// record what the data manager reports.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "platform/cloud/FileStorage.h"
#include "platform/core/Clock.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Random.h"
#include "platform/core/Settings.h"
#include "platform/core/Time.h"
#include "platform/scene/Engine.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/Preferences.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace datamgr_test {

struct Event {
    std::string name;
    AppEventParams params;
    // Gives the first text value stored under the key. A missing key and a value of another type
    // both give an empty string, so a test can't tell these apart from a text that is really
    // empty.
    std::string Param(const std::string& key) const {
        for (const auto& [k, v] : params)
            if (k == key && std::holds_alternative<std::string>(v)) return std::get<std::string>(v);
        return {};
    }
};

// Services that answer as a test sets them and remember every report.
class RecordingServices : public AppServices {
public:
    bool signedIn = false;
    bool achievementSent = true;
    bool online = false;
    bool cloudUsable = false;
    bool devMode = false;
    bool bannerVisible = false;
    std::string deviceId = "device-0000-abcd";
    std::string nickname;
    platform::cloud::DatabaseClient* database = nullptr;

    std::vector<Event> events;
    std::vector<std::pair<std::string, std::string>> userProperties;
    std::vector<std::pair<std::string, std::vector<std::string>>> attribution;
    std::vector<std::vector<std::string>> itemInOut;
    std::vector<std::string> achievements;
    std::vector<std::string> adsLogs;  // "ads_imps" / "ads_start" in order
    std::vector<std::string> appStatus;
    std::vector<std::pair<int, int>> pushes;  // (after seconds, id)
    std::string remoteConfig;

    // The cloud copy. With holdCloud, loads and saves wait in these lists
    // until the test answers them; otherwise the do-nothing default answers
    // at once with failure.
    bool holdCloud = false;
    // Returned unchanged by the merge below, which records its input but does not alter the user
    // data.
    bool mergeAnswer = true;  // what the merge answers: rewrite the cloud copy
    std::vector<std::string> loadIds;
    std::vector<CloudLoadCallback> pendingLoads;
    std::vector<CloudSaveCallback> pendingSaves;
    std::vector<std::optional<std::string>> merged;  // the documents the merge was given
    std::vector<bool> mergeSignIn;
    CloudMergeSeason mergeSeason;

    using AppServices::LogEvent;

    // The id is noted before the choice is made, so loadIds counts held and unheld loads alike. A
    // held callback is moved into the list, and the test has to call it for the load to go on.
    void LoadDB_UserData(const std::string& userId, CloudLoadCallback callBack) override {
        loadIds.push_back(userId);
        if (holdCloud) pendingLoads.push_back(std::move(callBack));
        else AppServices::LoadDB_UserData(userId, std::move(callBack));
    }
    // While held, just the callback is kept, not the data; a test that cares about the saved
    // content has to look at the manager instead.
    void SaveDB_UserData(const AppDefine::UserGameData& data, CloudSaveCallback callBack) override {
        if (holdCloud) pendingSaves.push_back(std::move(callBack));
        else AppServices::SaveDB_UserData(data, std::move(callBack));
    }
    bool NeedSaveLoadDBDataCompaire(AppDefine::UserGameData&, const std::optional<std::string>& loadData,
                                    bool signinLoad, const CloudMergeSeason& season) override {
        merged.push_back(loadData);
        mergeSignIn.push_back(signinLoad);
        mergeSeason = season;
        return mergeAnswer;
    }

    bool DevMode() const override { return devMode; }
    std::string ev_uuid() const override { return deviceId; }
    std::string Vexa_Nickname() const override { return nickname; }
    bool isLoginGPGS_AGC() const override { return signedIn; }
    bool isInternetConnected() const override { return online; }
    bool IsCloudUsable() const override { return cloudUsable; }
    platform::cloud::DatabaseClient* Database() override { return database; }
    // Mirrors the developer switch in the path: "config/Battle" becomes "Dev/config/Battle" while
    // devMode is set.
    std::string DatabasePath(const std::string& path) const override { return devMode ? "Dev/" + path : path; }
    // Ignores the requested key and hands out the same text for any of them.
    std::string GetRemoteConfig_String(const std::string&) const override { return remoteConfig; }

    void LogEvent(const std::string& name, const AppEventParams& params) override { events.push_back({name, params}); }
    void LogSetUserProperty(const std::string& property, const std::string& value) override {
        userProperties.emplace_back(property, value);
    }
    void LogEventAF(const std::string& name, const std::vector<std::string>& params) override {
        attribution.emplace_back(name, params);
    }
    void Log_item_inout(const std::string& a, const std::string& b, const std::string& c, const std::string& d,
                        const std::string& e) override {
        itemInOut.push_back({a, b, c, d, e});
    }
    void Log_app_status(const std::string& logType) override { appStatus.push_back(logType); }
    // Answers before it returns, so the callback runs inside the caller's own call. Callback and
    // return value agree, and the callback may be empty.
    bool GPGS_AGC_UnlockAchievement(const std::string& id, double, std::function<void(bool)> answered) override {
        achievements.push_back(id);
        if (answered) answered(achievementSent);
        return achievementSent;
    }
    bool isBannerVisible() const override { return bannerVisible; }
    // Writes the field that isBannerVisible reads, so a change made by the manager is visible to
    // its next question.
    void SetVisibleBannerAds(bool show, const std::string&) override { bannerVisible = show; }
    // Shares one list with Log_ads, which keeps the order between the two kinds of report. This
    // one has no event name of its own, so a fixed text stands in for it.
    void Log_ads_imps(const std::string&, int, const std::string&, const std::string&, float, const std::string&, int,
                      const std::string&) override {
        adsLogs.push_back("ads_imps");
    }
    void Log_ads(const std::string& evtName, const std::string&, int, const std::string&, const std::string&,
                 const AppEventParams&) override {
        adsLogs.push_back(evtName);
    }
    void LocalPushSend(int afterSec, int id, const std::string&, const std::string&) override {
        pushes.emplace_back(afterSec, id);
    }
    // Catalogue pictures come from this bucket when one is set; every
    // download asked for is remembered.
    platform::cloud::FileStorage* catalogueBucket = nullptr;
    std::vector<std::string> catalogueDownloads;
    void DownloadCatalogueImage(const std::string& objectPath, const std::string& localFile,
                                std::function<void(bool)> done) override {
        catalogueDownloads.push_back(objectPath);
        // Without a bucket the base class gives the answer; the request has already been
        // remembered by then.
        if (!catalogueBucket) return AppServices::DownloadCatalogueImage(objectPath, localFile, std::move(done));
        // The callback is moved into the lambda because the download may finish after this method
        // has returned. An error object that tests true means failure, hence the negation to get
        // "succeeded".
        catalogueBucket->Download(objectPath, localFile,
                                  [done = std::move(done)](const platform::cloud::Error& error) { done(!error); });
    }

    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& e : events) n += e.name == name ? 1 : 0;
        return n;
    }
    // Searches from the newest event backwards and gives null if there is none of that name. The
    // pointer leads into the events list, so it must not be used after another event has been
    // logged.
    const Event* Last(const std::string& name) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it)
            if (it->name == name) return &*it;
        return nullptr;
    }
};

class DataMgrTest : public ::testing::Test {
protected:
    // The folder is set before the preferences are reset, and the services are in place before the
    // engine exists, so nothing the engine starts can find them missing. The fixed seed makes
    // random draws repeatable.
    void SetUp() override {
        platform::DataFolder::Set(dir.path());
        platform::Preferences::ResetForTests(dir.path());
        platform::Clock::SetTestNow(1'615'766'400'000);  // 2021-03-15 00:00:00 UTC
        platform::Random::Seed(7);
        platform::Time::Reset();
        platform::Dispatch::Clear();
        AppServices::Set(&services);
        engine = std::make_unique<platform::Engine>();
    }
    // The engine is destroyed while the services can still be reached. The preferences are reset
    // once more so that values stored by this test do not reach the next one.
    void TearDown() override {
        engine.reset();
        AppServices::Set(nullptr);
        platform::Dispatch::Clear();
        platform::Clock::SetTestNow(std::nullopt);
        platform::Preferences::ResetForTests(dir.path());
        platform::DataFolder::Reset();
    }

    AppDataMgr& Mgr() { return AppDataMgr::Instance(); }

    // Starts the load task and steps frames until it has finished.
    int RunLoad(int maxFrames = 120) {
        Mgr().InitGameData();
        int frames = 0;
        while (!Mgr().LoadedData && frames < maxFrames) {
            engine->Step(platform::Engine::kDefaultDelta);
            ++frames;
        }
        return frames;
    }

    void Frames(int count) { engine->RunFrames(count); }

    // Declared first and therefore destroyed last, after the engine and the services that may
    // still have files in the folder. The folder also survives a TearDown and SetUp run by hand
    // within one test.
    testing_support::TempDir dir;
    LogCapture log;
    RecordingServices services;
    std::unique_ptr<platform::Engine> engine;
};

}  // namespace datamgr_test
