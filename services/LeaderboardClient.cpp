/*
 * Builds signed web requests for a ranking board and turns the JSON replies into callbacks. Reads,
 * uploads and deletes each form a path, add a query or form fields where needed, and go through
 * Send, which fetches the configuration, signs, adds a token to writes and hands the request to
 * the sender. The reply lambdas test IsAccepted before they look at "value". A list's value can
 * then be passed to ReadRows. The sender, configuration, identity and clock are replaceable
 * functions, so they must be set before the first request that should use them.
 */
#include "services/LeaderboardClient.h"

#include <charconv>
#include <string_view>
#include <cmath>
#include <limits>

#include "app/data/AppDataMgr.h"
#include "app/util/Debug.h"
#include "app/util/GameUtils.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/RequestSignature.h"
#include "platform/net/UrlEncoding.h"
#include "services/Vexa_AppHelper.h"

namespace {

using Json = nlohmann::json;

std::string GroupText(AppDataMgrTypes::Rank_GroupID group) { return std::to_string(static_cast<int>(group)); }
std::string CategoryText(AppDataMgrTypes::Rank_CategoryID category) {
    return std::string(AppDataMgrTypes::CategoryName(category));
}
std::string DirectionText(AppDataMgrTypes::SortingDirection direction) {
    return std::string(AppDataMgrTypes::DirectionName(direction));
}
// Paths are built from the encoded id, and that same encoded text is what gets signed.
std::string Id(const std::string& id) { return platform::net::UrlEncode(id); }

// "value" of an accepted reply when it is an object, else null.
Json ValueObject(const Json& reply) {
    auto it = reply.find("value");
    return it != reply.end() && it->is_object() ? *it : Json();
}

// Strict on type: a "value" of 1 or "true" as text counts as false, as does a missing one.
bool ValueTrue(const Json& reply) {
    auto it = reply.find("value");
    return it != reply.end() && it->is_boolean() && it->get<bool>();
}

std::optional<int> Clamp32(double value) {
    // NaN and infinity go first, since NaN passes both range tests below and casting it to int is
    // undefined. After that, 3e9 becomes 2147483647 and -2.7 becomes -2.
    if (!std::isfinite(value)) return std::nullopt;
    value = std::trunc(value);
    if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
    if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace

LeaderboardClient::LeaderboardClient() {
    // The default functions look up their sources at call time, so a sign-in or an address that
    // arrives after construction is picked up by the next request.
    m_sender = [](Vexa::NetRequestUrlData data) { Vexa_AppHelper::Instance().NetRequestUrl(std::move(data)); };
    m_config = [] {
        Config config;
        // Once the data manager exists its address is used even when empty; the setting is read
        // just while there is no manager.
        config.urlRoot = AppDataMgr::isExist() ? AppDataMgr::Instance().rank_url_root
                                               : platform::Settings::Instance().GetString("leaderboard.url", "");
        // Without the facade or its settings the secret stays empty, and Ready then refuses the
        // request.
        if (auto* facade = Vexa_AppHelper::InstanceOrNull(); facade && facade->settings()) {
            config.clientKey = facade->settings()->SRV_ClientKey;
            config.clientSecret = facade->settings()->SRV_ClientSecret;
        }
        return config;
    };
    m_identity = [] {
        Identity identity;
        if (AppDataMgr::isExist()) {
            AppDataMgr& data = AppDataMgr::Instance();
            identity.userId = data.Data_User.UserID;
            identity.nickname = data.Data_User.NickName;
            identity.tier = data.NowUserTier();
        }
        // Set outside the data manager check, so a battle upload can have an id even while the
        // user id is empty.
        identity.battleId = GameUtils::GetBattleUUID();
        return identity;
    };
    m_timestamp = [] { return platform::net::TimestampNow(); };
}

LeaderboardClient& LeaderboardClient::Instance() {
    static LeaderboardClient client;
    return client;
}

void LeaderboardClient::ShowLoading(bool visible) const {
    // The hook is optional; with none set, loading changes do nothing.
    if (m_loading) m_loading(visible);
}

// The secret is tested first, so when both are missing just that reason is logged. The two flags
// are separate, so the address can still be reported later in the run.
bool LeaderboardClient::Ready(const Config& config) {
    // Told once per run and reason, naming no value.
    if (config.clientSecret.empty()) {
        if (!m_toldNoSecret) LUMO_LOG_ERROR("Leaderboard: no client secret is set; requests are not sent");
        m_toldNoSecret = true;
        return false;
    }
    if (config.urlRoot.empty()) {
        if (!m_toldNoAddress) LUMO_LOG_ERROR("Leaderboard: no service address is set; requests are not sent");
        m_toldNoAddress = true;
        return false;
    }
    return true;
}

void LeaderboardClient::Send(std::string url, const std::string& path, const char* method,
                             std::optional<Vexa::FormData> form, bool isDelete, Vexa::NetCallback callback) {
    // Read once per request, so the address, key, signature and token lookup agree with one
    // another.
    const Config config = m_config();
    if (!Ready(config)) {
        // The callback runs here before Send returns. Callers pass a lambda of their own, so it
        // needs no null test.
        callback(false, Json());
        return;
    }
    // One reading serves both the header and the signature; two readings could differ and the
    // signature would not match.
    const std::string timestamp = m_timestamp();
    Vexa::HeaderData headers{
        {std::string(platform::net::kTimestampHeader), timestamp},
        {std::string(platform::net::kClientKeyHeader), config.clientKey},
        {std::string(platform::net::kSignatureHeader),
         platform::net::SignRequest(config.clientSecret, timestamp, method, path)},
    };
    // A write names a user: it carries the sign-in token that proves to be that user.
    // Without one of its own the identity's token is the cloud's sign-in on
    // this same server (none for another server).
    if (std::string_view(method) != "GET") {
        // The default identity leaves this token empty, so with the default wiring the facade
        // supplies it.
        std::string token = m_identity().authToken;
        if (auto* facade = Vexa_AppHelper::InstanceOrNull(); token.empty() && facade)
            token = facade->ServerTokenFor(config.urlRoot);
        if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + token);
    }
    Vexa::NetRequestUrlData data(config.urlRoot + url, std::move(headers), std::move(form), std::move(callback));
    // The sender is not given the "method" text, which goes into the signature; this flag has to
    // agree with it.
    if (isDelete) data.method = Vexa::NetMethod::Delete;
    m_sender(std::move(data));
}

// ---- reads ----

std::pair<int, int> LeaderboardClient::ClampRange(int minRank, int maxRank) {
    // The low end is settled first because both later limits build on it. Asking for (0, 0) gives
    // 1 to 11, (50, 20) gives 50 to 60, and (5, 500) gives 5 to 104, which is 100 ranks.
    minRank = std::max(minRank, 1);
    if (maxRank < minRank) maxRank = minRank + 10;
    maxRank = std::min(maxRank, minRank + 99);
    return {minRank, maxRank};
}

// Zero is passed on as 0; -1 gives 10 and 250 gives 100.
int LeaderboardClient::PageSize(int count) { return count < 0 ? 10 : std::min(count, 100); }

void LeaderboardClient::GetRankInfo_MinMaxRank(int minRank, int maxRank, Rank_GroupID group,
                                               Rank_CategoryID category, SortingDirection direction,
                                               ReadCallback callback, bool showLoading) {
    GetMinMaxRankInfo(minRank, maxRank, group, category, direction, std::move(callback), false, showLoading);
}

void LeaderboardClient::GetPrevRankInfo_MinMaxRank(int minRank, int maxRank, Rank_GroupID group,
                                                   Rank_CategoryID category, SortingDirection direction,
                                                   ReadCallback callback, bool showLoading) {
    GetMinMaxRankInfo(minRank, maxRank, group, category, direction, std::move(callback), true, showLoading);
}

void LeaderboardClient::GetMinMaxRankInfo(int minRank, int maxRank, Rank_GroupID group, Rank_CategoryID category,
                                          SortingDirection direction, ReadCallback callback, bool isPrev,
                                          bool showLoading) {
    // The board is chosen by the "lb" or "lb-prev" part, and "board" stands in as the id until the
    // data manager exists. Group number 2 gives a path of the form prefix + "lb/2/" + id +
    // "/list".
    const std::string path =
        std::string(kPathPrefix) + (isPrev ? "lb-prev" : "lb") + "/" + GroupText(group) + "/" +
        Id(AppDataMgr::isExist() ? AppDataMgr::Instance().leaderboardID : std::string("board")) + "/list";
    const auto [low, high] = ClampRange(minRank, maxRank);
    const std::string url = path + "?category=" + CategoryText(category) + "&minRank=" + std::to_string(low) +
                            "&maxRank=" + std::to_string(high) + "&direction=" + DirectionText(direction);
    // Must come before Send, which can call back at once on failure; shown afterwards, the overlay
    // would never be taken down by this request.
    if (showLoading) ShowLoading(true);
    // The lambda holds "this", so the client has to outlive its pending requests; the shared
    // instance does.
    Send(url, path, "GET", std::nullopt, false, [this, callback, showLoading](bool ok, const Json& reply) {
        // Hidden before the callback is tested, so the overlay closes even when the caller passed
        // none.
        if (showLoading) ShowLoading(false);
        if (!callback) return;
        // Success needs both a delivered reply and an accepted one. The value may still be null
        // then, so a caller must be ready for (true, null).
        if (ok && IsAccepted(reply)) callback(true, ValueObject(reply));
        else callback(false, Json());
    });
}

void LeaderboardClient::GetRankInfo_UserRank(const std::string& uid, Rank_GroupID group, Rank_CategoryID category,
                                             SortingDirection direction, ReadCallback callback) {
    GetUserRankInfo(uid, group, category, direction, std::move(callback), false);
}

void LeaderboardClient::GetPrevRankInfo_UserRank(const std::string& uid, Rank_GroupID group,
                                                 Rank_CategoryID category, SortingDirection direction,
                                                 ReadCallback callback) {
    GetUserRankInfo(uid, group, category, direction, std::move(callback), true);
}

void LeaderboardClient::GetUserRankInfo(const std::string& uid, Rank_GroupID group, Rank_CategoryID category,
                                        SortingDirection direction, ReadCallback callback, bool isPrev) {
    // An empty id would leave the path without its user part, so the read fails at once and
    // nothing is sent.
    if (uid.empty()) {
        if (callback) callback(false, Json());
        return;
    }
    const std::string path = std::string(kPathPrefix) + (isPrev ? "lb-prev" : "lb") + "/" + GroupText(group) + "/" +
                             Id(AppDataMgr::isExist() ? AppDataMgr::Instance().leaderboardID : std::string("board")) +
                             "/" + Id(uid);
    const std::string url = path + "?category=" + CategoryText(category) + "&direction=" + DirectionText(direction);
    Send(url, path, "GET", std::nullopt, false, [callback](bool ok, const Json& reply) {
        if (!callback) return;
        if (ok && IsAccepted(reply)) callback(true, ValueObject(reply));
        else callback(false, Json());
    });
}

void LeaderboardClient::GetRankInfo_UserAroundRank(const std::string& uid, int count, Rank_GroupID group,
                                                   Rank_CategoryID category, ReadCallback callback,
                                                   bool showLoading) {
    if (uid.empty()) {
        if (callback) callback(false, Json());
        return;
    }
    // This read has no previous-board form: the path is fixed to "lb".
    const std::string path = std::string(kPathPrefix) + "lb/" + GroupText(group) + "/" +
                             Id(AppDataMgr::isExist() ? AppDataMgr::Instance().leaderboardID : std::string("board")) +
                             "/list-around/" + Id(uid);
    const std::string url = path + "?category=" + CategoryText(category) + "&pageSize=" + std::to_string(PageSize(count));
    if (showLoading) ShowLoading(true);
    Send(url, path, "GET", std::nullopt, false, [this, callback, showLoading](bool ok, const Json& reply) {
        if (showLoading) ShowLoading(false);
        if (!callback) return;
        if (ok && IsAccepted(reply)) callback(true, ValueObject(reply));
        else callback(false, Json());
    });
}

// ---- writes ----

std::string LeaderboardClient::PayloadNickname(const std::string& nickname, const std::string& id) {
    // With no nickname, the id "abcdefgh" gives "Userdefgh"; an id of five characters or fewer is
    // used whole, so "abc" gives "Userabc".
    if (!nickname.empty()) return nickname;
    return "User" + (id.size() > 5 ? id.substr(id.size() - 5) : id);
}

void LeaderboardClient::Upload(const AppDefine::RankUploadData& upload, const std::string& uid,
                               const std::string& nicknameId, bool overwrite, bool log, UploadCallback callback) {
    if (uid.empty()) {
        if (callback) callback(false);
        return;
    }
    // The nickname and tier come from the identity even when the upload goes under the battle id.
    const Identity identity = m_identity();
    const std::string path = std::string(kPathPrefix) + "lb/" + GroupText(upload.groupID) + "/" + Id(uid);
    nlohmann::ordered_json payload;
    // The payload travels as JSON text inside one form field, and ReadRows parses the same two
    // names back out, so both sides must change together.
    payload["nickname"] = PayloadNickname(identity.nickname, nicknameId);
    payload["tier"] = identity.tier;
    Vexa::FormData form{
        {"groupId", GroupText(upload.groupID)},
        {"uId", uid},
        {"category", CategoryText(upload.categoryID)},
        {"payload", payload.dump()},
        {"score", static_cast<int64_t>(upload.value)},
        {"direction", DirectionText(upload.direction)},
    };
    // The field is left out, not sent as false, when the stored value need not be replaced.
    if (overwrite) form.emplace_back("overwrite", true);
    if (log) {
        std::string text;
        // Joins the fields as name=value pairs for the log line; it has to run before the form is
        // moved into Send.
        for (const auto& [name, value] : form)
            text += (text.empty() ? "" : "&") + name + "=" + Vexa::WebRequestQueue::FormText(value);
        Debug::LogError("UploadRankData : " + m_config().urlRoot + path + " " + text);
    }
    Send(path, path, "POST", std::move(form), false, [callback](bool ok, const Json& reply) {
        // A reply that is accepted but carries a false "value" reports false, the same as a failed
        // request. SetRankInfo_User tells the two apart.
        if (callback) callback(ok && IsAccepted(reply) && ValueTrue(reply));
    });
}

void LeaderboardClient::UploadRankData(const AppDefine::RankUploadData& upload, UploadCallback callback) {
    const std::string uid = m_identity().userId;
    Upload(upload, uid, uid, false, true, std::move(callback));
}

void LeaderboardClient::UploadBattleRankData(const AppDefine::RankUploadData& upload, UploadCallback callback) {
    const std::string uid = m_identity().battleId;
    Upload(upload, uid, uid, true, false, std::move(callback));
}

void LeaderboardClient::SetRankInfo_User(int score, Rank_GroupID group, Rank_CategoryID category,
                                         SortingDirection direction, ResultCallback callback) {
    const std::string uid = m_identity().userId;
    // Tested before the overlay is shown, so this early return leaves nothing to hide.
    if (uid.empty()) {
        if (callback) callback(false, false);
        return;
    }
    ShowLoading(true);
    // The same request as an upload; the answer's value is told as well.
    const Identity identity = m_identity();
    const std::string path = std::string(kPathPrefix) + "lb/" + GroupText(group) + "/" + Id(uid);
    nlohmann::ordered_json payload;
    payload["nickname"] = PayloadNickname(identity.nickname, uid);
    payload["tier"] = identity.tier;
    Vexa::FormData form{
        {"groupId", GroupText(group)},       {"uId", uid},
        {"category", CategoryText(category)}, {"payload", payload.dump()},
        {"score", static_cast<int64_t>(score)}, {"direction", DirectionText(direction)},
    };
    Send(path, path, "POST", std::move(form), false, [this, callback](bool ok, const Json& reply) {
        ShowLoading(false);
        if (!callback) return;
        // (true, false) means the service answered but its value was not true; (false, false)
        // means there was no accepted answer.
        if (ok && IsAccepted(reply)) callback(true, ValueTrue(reply));
        else callback(false, false);
    });
}

void LeaderboardClient::DeleteRankInfo_UserRank(const std::string& uid, bool categoryAll, Rank_GroupID group,
                                                Rank_CategoryID category, ResultCallback callback) {
    if (uid.empty()) {
        if (callback) callback(false, false);
        return;
    }
    const std::string path = std::string(kPathPrefix) + "lb/" + GroupText(group) + "/" + Id(uid);
    // With categoryAll set, the category argument is ignored. Either query stays out of the signed
    // path, which is the same one an upload uses; the method text tells the signatures apart.
    const std::string url = path + (categoryAll ? std::string("?categoryAll=true") : "?category=" + CategoryText(category));
    ShowLoading(true);
    Send(url, path, "DELETE", std::nullopt, true, [this, callback](bool ok, const Json& reply) {
        ShowLoading(false);
        if (!callback) return;
        if (ok && IsAccepted(reply)) callback(true, ValueTrue(reply));
        else callback(false, false);
    });
}

void LeaderboardClient::DeleteRankInfo_UserRank(bool categoryAll, Rank_GroupID group, Rank_CategoryID category,
                                                ResultCallback callback) {
    // An empty user id is caught by the other overload, which reports failure without sending.
    DeleteRankInfo_UserRank(m_identity().userId, categoryAll, group, category, std::move(callback));
}

// ---- replies ----

bool LeaderboardClient::IsAccepted(const Json& reply) {
    if (!reply.is_object()) return false;
    auto it = reply.find("resultCode");
    if (it == reply.end()) return false;
    // A floating 0.0 is not an integer in the JSON library, so it is refused; as text, just "0"
    // passes, not "00".
    if (it->is_number_integer()) return it->get<int64_t>() == 0;
    if (it->is_string()) return it->get<std::string>() == "0";
    return false;
}

std::optional<int> LeaderboardClient::ReadNumber(const Json& field) {
    if (field.is_number()) return Clamp32(field.get<double>());
    if (field.is_string()) {
        const std::string& text = field.get_ref<const std::string&>();
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The parse must use up the whole text: "12.9" gives 12 and "1e3" gives 1000, but "12abc",
        // " 12" and "+12" give none. Text too large for a double, such as "1e999", is an error
        // here, not clamped.
        if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
        return Clamp32(value);
    }
    return std::nullopt;
}

std::vector<LeaderboardClient::Row> LeaderboardClient::ReadRows(const Json& value) {
    std::vector<Row> rows;
    // A read that succeeded without a value object passes null, which ends here as an empty list.
    if (!value.is_object()) return rows;
    auto ranks = value.find("ranks");
    if (ranks == value.end() || !ranks->is_array()) return rows;
    for (const Json& element : *ranks) {
        if (!element.is_object()) continue;
        auto uid = element.find("uid");
        auto payloadText = element.find("payload");
        if (uid == element.end() || !uid->is_string() || payloadText == element.end() || !payloadText->is_string())
            continue;
        // The key is tested first because reading a missing key from a const JSON object is
        // undefined.
        const std::optional<int> rank = element.contains("rank") ? ReadNumber(element["rank"]) : std::nullopt;
        const std::optional<int> score = element.contains("score") ? ReadNumber(element["score"]) : std::nullopt;
        if (!rank || !score) continue;
        // The false argument turns parse exceptions off; bad text yields a discarded value, so one
        // broken row is skipped and the rest are still read.
        const Json payload = Json::parse(payloadText->get<std::string>(), nullptr, false);
        if (payload.is_discarded() || !payload.is_object()) continue;
        Row row;
        row.rank = *rank;
        row.uid = uid->get<std::string>();
        // Name and tier are optional, unlike the fields above: a missing or wrongly typed one
        // leaves the name empty or the tier 0, and the row is kept. Rows stay in the reply's order
        // and are not sorted by rank.
        if (auto name = payload.find("nickname"); name != payload.end() && name->is_string())
            row.name = name->get<std::string>();
        if (auto tier = payload.find("tier"); tier != payload.end()) row.tier = ReadNumber(*tier).value_or(0);
        row.value = *score;
        rows.push_back(std::move(row));
    }
    return rows;
}
