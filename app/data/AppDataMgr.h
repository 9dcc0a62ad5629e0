#pragma once
// The data manager: one per run, on a scene object kept across scene loads.
// It owns the data tables, the player's progress, the game snapshot, the score
// records, the leaderboard caches and their upload queues, the ad counters,
// the configuration and the battle configuration. Every subsystem reads and
// changes these directly and calls the save operations afterwards.
//
// Split by concern: AppDataMgr.cpp (lifetime, named tasks, pause),
// .Load.cpp (the load task and its repair rules), .Save.cpp (save files),
// .Tier.cpp (tier, grade, battle points, trophies), .Ads.cpp (ad counters,
// banner), .Config.cpp (configuration load chain), .Cloud.cpp (the cloud copy
// of the progress and its save cycle).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/AppServices.h"
#include "app/config/BattleConfig.h"
#include "app/config/ConfigData.h"
#include "app/data/CatalogueData.h"
#include "app/define/AppDataMgrTypes.h"
#include "app/define/BattleRankingData.h"
#include "app/define/DummyRankItem.h"
#include "app/define/GamePlayingData.h"
#include "app/define/GameRecordData.h"
#include "app/define/RankUploadData.h"
#include "app/define/RankingData.h"
#include "app/define/UserGameData.h"
#include "app/tables/TableRows.h"
#include "platform/core/DateTime.h"
#include "platform/scene/Component.h"

namespace records::nrbf {
struct ReadReport;
}

class AppDataMgr : public platform::Component, public AppDataMgrTypes, public AppDataMgrConfigTypes {
public:
    // Tasks that run at most once at a time, each started under its name.
    enum class Name_Routine : int32_t { HelperLoadSDK = 0, LoadGameData = 1, TableDataLoad = 2, SaveCloudData = 3 };
    // Kinds of rewarded ad.
    enum class RvAdType : int32_t { AdCardBackSkin = 0, AdCardFrontSkin = 1, AdGameBg = 2, AdUndo = 3, AdExtraCard = 4 };
    // Builds the task of a named operation; arg is StartCoroutine_Enum's argument (may be null).
    using RoutineFactory = std::function<platform::Task(AppDataMgr&, const void* arg)>;
    // (ok, "default" / "success") of the configuration load.
    using ConfigCallback = std::function<void(bool ok, const std::string& message)>;

    AppDataMgr();
    ~AppDataMgr() override;

    // The instance; made on first use on a new kept object named "AppDataMgr".
    static AppDataMgr& Instance();
    // Whether an instance exists, without making one.
    static bool isExist();

    // ---- named tasks ----
    bool isRunning_Coroutine(Name_Routine _enum) const;
    // Starts the operation named `_enum` unless a task of that name runs;
    // an empty handle when it runs already or the name has no operation.
    platform::TaskHandle StartCoroutine_Enum(Name_Routine _enum, const void* _obj = nullptr);
    // Stops the task of that name and forgets one registration of the name.
    void EndCoroutine_Enum(Name_Routine _enum);
    // Gives a name its operation (the start-up and cloud-save tasks register theirs).
    void SetRoutine(Name_Routine _enum, RoutineFactory factory);

    // ---- load and save ----
    void InitGameData();
    platform::Task LoadGameData();
    // The local file, then the cloud step: LoadDB_Compaire_Save with no callback.
    void SaveUserData();
    void SaveUserData_Local();
    void SavePlayingData();
    // A clear's two records as one booking: the user record goes to a side
    // file, the booked snapshot is written, then the user record takes its
    // place. A start after a kill in between finishes the booking when the
    // snapshot says booked and drops it otherwise (FinishClearBooking), so a
    // clear is never half kept. Then the cloud step, as SaveUserData.
    void SaveClearBooking();
    void SaveGameRecordData();
    // A cleared classic game's score joins the best scores kept on this
    // device (the highest kGameRecordsKept), which are then saved.
    static constexpr size_t kGameRecordsKept = 20;
    void AddGameRecord(int score, const platform::DateTime& date);
    void SaveRankingData();
    void SaveRankUploadData();
    void SaveBattleRankUploadData();
    std::string GetLogString_SelectSkins() const;
    platform::Task DelayCall(float dealy, std::function<void()> OnFinished);
    void CheckLocalPushSend();
    void SendEvent_MenuMove(const std::string& _menu) { (void)_menu; }
    void SendEventAppStatus(const std::string& _logType) { (void)_logType; }

    // ---- cloud copy of the progress ----
    // One read of the cloud document at "save_data/{UserID}" through the
    // services; every call gets its own answer, however many overlap.
    void LoadDB_UserData(CloudLoadCallback callBack = {});
    // Writes the whole document of Data_User.
    void SaveDB_UserData(CloudSaveCallback callBack = {});
    std::string GetUserDataDB_SaveString() const;
    // Merges the cloud document into Data_User, saves "DATA_USER" locally and
    // answers whether the cloud copy must be rewritten.
    bool NeedSaveLoadDBDataCompaire(const std::optional<std::string>& loadData, bool signinLoad);
    // Starts the save cycle unless one runs or there is no user id; then
    // `callback` (may be empty) gets false at once.
    void LoadDB_Compaire_Save(std::function<void(bool)> callback = {});
    // The save cycle, run only as the named task: load, merge, write back when
    // the merge asks for it. It always ends; `callback` gets true when the
    // cloud copy is in step, false when the load or the write failed.
    platform::Task SaveCloudData(std::function<void(bool)> callback);
    void SaveCloud_AgreeData();

    // ---- tier, grade, battle points, trophies ----
    int NowUserTier() const;
    int NowUserBattleGrade() const;
    int GetBattleGrade(int battlePoint) const;
    float GetBattlePointRate() const;
    void AddBattlePoint(int point);
    void SetBattlePoint(int point);
    void ResetBattlePoint();
    int GetBattleHonorPoint(int rank) const;
    std::optional<Config::Battle::Pvp::RewardBP> GetPvpRewardBPInfo(int grade) const;
    int GetSurvivalBattlePoint(int rank) const;
    bool IsBattlePvpOpen() const;
    bool IsBattleSurvivalOpen() const;
    int NowTrophyCount() const;
    int NowGoldTrophyCount() const;

    // ---- ad counters and banner ----
    // Loads "UAD", or makes a fresh record (saved) when it is missing or unreadable.
    void LoadUserAdsData();
    void AddRewardAdsCount(RvAdType _adtype);
    void AddInterAdsCount();
    void AddBannerAdsCount();
    void OnClickAd_Interstitial();
    void OnClickAd_Banner();
    void OnClickAd_Reward();
    void SaveUserAdsData();
    bool isInterAdAble() const;
    void ShowBannerAd(bool _view, const std::string& _log_type);
    bool isInterAdShow_GameStart(bool _retry, bool _changeDraw) const;
    int GetIdxRvIDType(RvAdType _adtype) const;
    void LogItemInOut() {}
    // The banner's ad key of the game controller (set by it).
    std::string AdsKey_B;

    // ---- configuration ----
    void LoadDB_Config(ConfigCallback callBack = {});
    void SetDefaultConfigData(const std::string& configStr);
    static std::optional<ConfigData> GetConfigData(const nlohmann::json& dic);
    void SetBattleConfig(const std::string& json);
    void LoadDB_BattleConfig();
    // The catalogue chain: the more-games list, then (only when it has an
    // entry) the cross-promotion list, each read once from the database.
    void LoadDB_ConfigOthergame();
    void SetConfigOtherGameData(const nlohmann::json& list);
    void SetConfigOtherGameImage();
    void LoadDB_ConfigCrossPromotion();
    void SetCrossPromotionData(const nlohmann::json& list);
    // The image tasks (AppDataMgr.Catalogue.cpp): each entry's pictures in
    // order, one at a time, from the "Images" folder of the data folder or
    // downloaded into it once per file name.
    void SetConfigCrossPromotionImage();
    platform::Task SetOtherGameImageDownCheck();
    platform::Task SetCrossPromotionImageDownCheck();
    // The local file name of a catalogue image path: its last component, or
    // none when that is empty, ".", "..", or holds a backslash or a control
    // character.
    static std::optional<std::string> CatalogueImageFileName(const std::string& imagePath);
    // The texture name of that file once loaded ("Catalogue/Images/{name}").
    static std::string CatalogueTextureName(const std::string& fileName);
    void CheckConfig_Invoke();
    bool isInternetConnected() const;

    // ---- leaderboards (AppDataMgr.Rank.cpp; the requests are the services' leaderboard client) ----
    // Puts a classic upload into Data_RankForUpload: a queued entry of the
    // same category and group keeps the better value (smaller for ASC, larger
    // for DESC), else the upload is appended. Neither saves nor sends.
    void AddUploadRankData(const AppDefine::RankUploadData& upload);
    // A network and a sign-in to the games service: the classic uploads and
    // the classic leaderboard screen run only then.
    bool IsRankingSyncable() const;
    // A network: the battle uploads need no sign-in.
    bool IsBattleRankingSyncable() const;

    // ---- data (public: every subsystem reads and changes them) ----
    std::vector<Name_Routine> List_RunningCoroutines;
    bool LoadedData = false;
    // Set when "DATA_USER" could not be read at this run's load: the player
    // starts afresh (the damaged file kept aside) and the game scene tells
    // them once, then clears it.
    bool UserDataUnreadable = false;
    AppDefine::UserGameData Data_User;                     // from "DATA_USER"
    std::unique_ptr<AppDefine::GamePlayingData> Data_Playing;  // from "DATA_PLAYING"; null before the load
    std::vector<AppDefine::GameRecordData> Data_ListGameRecord;
    AppDefine::RankingData Data_Ranking;
    AppDefine::BattleRankingData Data_BattleRanking;
    std::vector<AppDefine::RankUploadData> Data_RankForUpload;
    AppDefine::UploadBattleRankingData Data_BattleRankForUpload;
    AdsCountData Data_AdsCount;
    platform::DateTime Date_Regist;
    platform::DateTime Date_LastLogin;
    bool UseCardSoundWhenTouch = true;

    std::vector<AppDefine::Table_LevelData> TableDataList_Level;
    std::vector<AppDefine::Table_CardData> TableDataList_Card;
    std::vector<AppDefine::Table_CardFrontSkinData> TableDataList_CardFrontSkin;
    std::vector<AppDefine::Table_CardBackSkinData> TableDataList_CardBackSkin;
    std::vector<AppDefine::Table_CardAnimationData> TableDataList_CardAnimation;
    std::vector<AppDefine::Table_GameBgSkinData> TableDataList_GameBgSkin;
    std::vector<AppDefine::Table_DailyChallengeData> TableDataList_Daily;
    std::vector<AppDefine::Table_TierLevelData> TableDataList_Tier;

    int32_t UserGroupID = -1;
    std::vector<ConfigData> List_ConfigData;
    ConfigData NowConfigData;
    bool LoadDbCompleted = false;
    Config::Battle::BattleConfig battleConfig;
    std::vector<AppDefine::OtherGameData> Config_OtherGameList;
    std::vector<AppDefine::CrossPromotionData> Config_CrossPromotionList;
    int32_t Config_TermAd = 2;
    int32_t Config_StartAd = 3;
    float Config_GapTimeAd = 30.0f;
    int32_t Config_TermReview = 15;

    std::string rank_url_root;          // the leaderboard web service's base URL (a setting)
    std::string leaderboardID = "board";

    // The key-value preference of the first-rewarded-ad achievement.
    static constexpr const char* kPrefShowRewardAd = "AC_SHOWREWARDAD";
    static constexpr const char* kAdsCountFile = "UAD";

protected:
    void Awake() override;
    void Start() override;
    void OnApplicationPause(bool paused) override;

private:
    // Load steps.
    void LoadTables(int step);
    void LoadUserData();
    void RepairUserData(const records::nrbf::ReadReport& report);
    void RepairUserRanges();
    static bool RepairPlayingRanges(AppDefine::GamePlayingData& playing);
    void MakeNewUser();
    void LoadPlayingData();
    void LoadRankingData();
    void SeedRankingData();
    void LoadSaveFiles();
    void FinishClearBooking();
    // Configuration steps.
    void ReadConfigSet(ConfigCallback callBack);
    bool DatabaseReadable() const;

    void ForgetName(Name_Routine _enum);
    // Fills `texture` with the texture name of the image at `imagePath`
    // (left empty when it cannot be had).
    platform::Task FetchOrLoadImage(std::string imagePath, std::shared_ptr<std::string> texture);

    static AppDataMgr* _instance;
    std::map<Name_Routine, RoutineFactory> routines_;
    std::map<Name_Routine, platform::TaskHandle> runningTasks_;
};
