#pragma once
// The leaderboard web service's client: reads of a board (a range of ranks,
// one user's entry, the rows around a user), uploads, deletes. Every request
// is signed (platform/net/RequestSignature.h) and goes through the facade's
// serial web request queue, so requests run one at a time in call order and
// every reply arrives on the main thread as parsed JSON.
//
// Ids are percent-encoded into paths and queries. Without a client secret or
// a service address nothing is sent: the request fails at once, and one log
// line per run says so (naming no value). The secret is used only as the signing key.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/define/AppDataMgrTypes.h"
#include "app/define/RankUploadData.h"
#include "services/WebRequestQueue.h"

class LeaderboardClient {
public:
    using Rank_GroupID = AppDataMgrTypes::Rank_GroupID;
    using Rank_CategoryID = AppDataMgrTypes::Rank_CategoryID;
    using SortingDirection = AppDataMgrTypes::SortingDirection;

    // (true, the reply's "value" object, or null when it has none) or (false, null).
    using ReadCallback = std::function<void(bool ok, const nlohmann::json& value)>;
    // True only when the service took the upload.
    using UploadCallback = std::function<void(bool accepted)>;
    // (answered, the reply's "value" as a boolean).
    using ResultCallback = std::function<void(bool ok, bool value)>;

    struct Config {
        std::string urlRoot;  // scheme and host, no trailing slash
        std::string clientKey;
        std::string clientSecret;
    };
    // Who the requests speak for.
    struct Identity {
        std::string userId;    // the user record's id (empty before a sign-in)
        std::string nickname;  // the user record's name
        int tier = 0;          // the player's tier level
        std::string battleId;  // the user id, or the device id while signed out
        std::string authToken; // the server sign-in's token; writes carry it when there is one
    };
    // One row of a board's reply.
    struct Row {
        int rank = 0;
        std::string uid;
        std::string name;
        int tier = 0;
        int value = 0;
    };

    static constexpr const char* kPathPrefix = "/oxmire-app-leaderboard/";

    // Wired to the facade's queue and settings and the data manager's records.
    LeaderboardClient();
    // The game's client.
    static LeaderboardClient& Instance();

    // Seams (tests, and the game scene for the overlay).
    void SetSender(std::function<void(Vexa::NetRequestUrlData)> sender) { m_sender = std::move(sender); }
    void SetConfig(std::function<Config()> config) { m_config = std::move(config); }
    void SetIdentity(std::function<Identity()> identity) { m_identity = std::move(identity); }
    void SetTimestamp(std::function<std::string()> timestamp) { m_timestamp = std::move(timestamp); }
    void SetLoadingHook(std::function<void(bool)> hook) { m_loading = std::move(hook); }

    // ---- reads ----
    void GetRankInfo_MinMaxRank(int minRank, int maxRank, Rank_GroupID group, Rank_CategoryID category,
                                SortingDirection direction, ReadCallback callback, bool showLoading);
    void GetPrevRankInfo_MinMaxRank(int minRank, int maxRank, Rank_GroupID group, Rank_CategoryID category,
                                    SortingDirection direction, ReadCallback callback, bool showLoading);
    void GetMinMaxRankInfo(int minRank, int maxRank, Rank_GroupID group, Rank_CategoryID category,
                           SortingDirection direction, ReadCallback callback, bool isPrev, bool showLoading);
    void GetRankInfo_UserRank(const std::string& uid, Rank_GroupID group, Rank_CategoryID category,
                              SortingDirection direction, ReadCallback callback);
    void GetPrevRankInfo_UserRank(const std::string& uid, Rank_GroupID group, Rank_CategoryID category,
                                  SortingDirection direction, ReadCallback callback);
    void GetUserRankInfo(const std::string& uid, Rank_GroupID group, Rank_CategoryID category,
                         SortingDirection direction, ReadCallback callback, bool isPrev);
    void GetRankInfo_UserAroundRank(const std::string& uid, int count, Rank_GroupID group, Rank_CategoryID category,
                                    ReadCallback callback, bool showLoading);

    // ---- writes ----
    // Sends one classic upload for the user record's id.
    void UploadRankData(const AppDefine::RankUploadData& upload, UploadCallback callback);
    // Sends one battle upload for the battle id, replacing the stored value.
    void UploadBattleRankData(const AppDefine::RankUploadData& upload, UploadCallback callback);
    void SetRankInfo_User(int score, Rank_GroupID group, Rank_CategoryID category, SortingDirection direction,
                          ResultCallback callback);
    // Deletes the user's entries of the group: every category, or one.
    void DeleteRankInfo_UserRank(const std::string& uid, bool categoryAll, Rank_GroupID group,
                                 Rank_CategoryID category, ResultCallback callback);
    void DeleteRankInfo_UserRank(bool categoryAll, Rank_GroupID group, Rank_CategoryID category,
                                 ResultCallback callback);

    // ---- reading replies ----
    // A JSON object whose "resultCode" is the integer 0 (or its text).
    static bool IsAccepted(const nlohmann::json& reply);
    // The rows of a list reply's "ranks"; a row lacking "uid", "rank", a
    // numeric "score" or a "payload" object text is skipped.
    static std::vector<Row> ReadRows(const nlohmann::json& value);
    // A "score" or "rank" field: a number (or numeric text) truncated toward
    // zero and kept inside 32 bits; none when it is no number.
    static std::optional<int> ReadNumber(const nlohmann::json& field);
    // The name an upload sends: the nickname, else "User" and the id's last 5 characters.
    static std::string PayloadNickname(const std::string& nickname, const std::string& id);
    // The rank range a list asks for: low at least 1, high below low becomes
    // low + 10, high at most low + 99.
    static std::pair<int, int> ClampRange(int minRank, int maxRank);
    // pageSize of a rows-around request: 10 for a negative count, at most 100.
    static int PageSize(int count);

private:
    void Send(std::string url, const std::string& path, const char* method, std::optional<Vexa::FormData> form,
              bool isDelete, Vexa::NetCallback callback);
    bool Ready(const Config& config);
    void Upload(const AppDefine::RankUploadData& upload, const std::string& uid, const std::string& nicknameId,
                bool overwrite, bool log, UploadCallback callback);
    void ShowLoading(bool visible) const;

    std::function<void(Vexa::NetRequestUrlData)> m_sender;
    std::function<Config()> m_config;
    std::function<Identity()> m_identity;
    std::function<std::string()> m_timestamp;
    std::function<void(bool)> m_loading;
    bool m_toldNoSecret = false, m_toldNoAddress = false;
};
