#include "backend/leaderboard/LeaderboardModule.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <vector>

#include "backend/leaderboard/Season.h"
#include "backend/server/BattleLedger.h"
#include "backend/server/PgStore.h"
#include "engine/data/StageListLoader.h"
#include "platform/cloud/DatabasePath.h"
#include "platform/core/Log.h"
#include "platform/net/RequestSignature.h"
#include "platform/storage/Resources.h"

namespace backend {

using namespace leaderboard;
using nlohmann::json;

namespace {

constexpr size_t kMaxNicknameChars = 32;
constexpr int64_t kMaxTier = 100'000;
constexpr int kScoreGroup = 8;
constexpr int kTimeGroup = 9;

// The classic categories and the engine modes whose stage lists deal them.
constexpr std::pair<const char*, Lumo::GAME_MODE> kClassicLists[] = {
    {"level_challenge", Lumo::GAME_MODE::LEVEL},
    {"daily_challenge", Lumo::GAME_MODE::DAILY},
    {"winning_deal", Lumo::GAME_MODE::WINNING},
};

// A request the module refuses: the HTTP status doubles as the resultCode.
struct Refusal {
    int status;
    std::string message;
};

int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void Reply(http::Response& response, json value) {
    SendJson(response, {{"resultCode", 0}, {"value", std::move(value)}});
}

void Refuse(http::Response& response, const Refusal& refusal) {
    SendJson(response, {{"resultCode", refusal.status}, {"message", refusal.message}}, refusal.status);
}

// Fields of a query or a form, each given at most once.
class Fields {
public:
    static std::optional<Fields> Of(const http::Params& params) {
        Fields fields;
        for (const auto& [name, value] : params)
            if (!fields.m_values.emplace(name, value).second) return std::nullopt;
        return fields;
    }
    const std::string* Find(const std::string& name) const {
        auto it = m_values.find(name);
        return it == m_values.end() ? nullptr : &it->second;
    }

private:
    std::map<std::string, std::string> m_values;
};

json RowJson(const RankedEntry& row) {
    return {{"uid", row.entry.uid}, {"rank", row.rank}, {"score", row.entry.score}, {"payload", row.entry.payload}};
}

// Control characters and broken UTF-8 are dropped; at most kMaxNicknameChars.
std::string CleanNickname(const std::string& name) {
    std::string out;
    size_t chars = 0;
    for (size_t i = 0; i < name.size() && chars < kMaxNicknameChars;) {
        const auto c = static_cast<unsigned char>(name[i]);
        const size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
        if (len == 0 || i + len > name.size()) break;
        const bool control = c < 0x20 || c == 0x7f || (c == 0xC2 && static_cast<unsigned char>(name[i + 1]) < 0xA0);
        if (!control) {
            out.append(name, i, len);
            ++chars;
        }
        i += len;
    }
    return out;
}

// The payload as it is kept: {"nickname","tier"} of the upload's JSON object.
std::optional<std::string> CleanPayload(const std::string& text) {
    const json payload = json::parse(text, nullptr, false);
    if (!payload.is_object()) return std::nullopt;
    auto nickname = payload.find("nickname");
    auto tier = payload.find("tier");
    if (nickname == payload.end() || !nickname->is_string() || tier == payload.end() || !tier->is_number_integer())
        return std::nullopt;
    const int64_t level = tier->get<int64_t>();
    if (level < 0 || level > kMaxTier) return std::nullopt;
    nlohmann::ordered_json kept;
    kept["nickname"] = CleanNickname(nickname->get<std::string>());
    kept["tier"] = level;
    return kept.dump();
}

}  // namespace

struct LeaderboardRequest {
    const Group* group = nullptr;
    std::string category;
    bool previous = false;
};

LeaderboardModule::LeaderboardModule(std::unique_ptr<BoardStore> store, LeaderboardSettings settings)
    : m_store(std::move(store)), m_settings(std::move(settings)), m_guard(m_settings, *m_store) {
    if (!m_settings.Usable())
        LUMO_LOG_ERROR("leaderboard: no client key or secret is set; every leaderboard request is refused");
    if (const auto text = platform::Resources::LoadText("config")) {
        const json config = json::parse(*text, nullptr, false);
        if (config.is_object() && config.contains("Battle")) m_builtIn = EarningsOf(config["Battle"]);
        if (config.is_object() && config.contains("Config_List")) m_builtInCombos = ComboPayOf(config["Config_List"]);
    }
    for (const auto& [category, mode] : kClassicLists) {
        const std::string_view name = Lumo::Data::StageListLoader::ResourceName(mode);
        const auto text = platform::Resources::LoadText(name);
        const auto list = text ? Lumo::Data::StageListLoader::Parse(name, *text) : Lumo::Data::StageListLoader::Result{};
        if (list) m_classicDeals[category] = DealShapesOf(*list.list);
        else LUMO_LOG_ERROR(std::string("leaderboard: the stage list ") + std::string(name) +
                            " cannot be read; every score of " + category + " is refused");
    }
}

void LeaderboardModule::Install(ServerContext& context) {
    ServerContext* ctx = &context;
    BoardStore* store = m_store.get();
    const LeaderboardSettings* settings = &m_settings;
    RequestGuard* guard = &m_guard;

    // The signed headers, then the body's size.
    auto admit = [guard, settings](const http::Request& request, const char* method) -> std::optional<Refusal> {
        const std::string_view target = request.target.empty() ? request.path : request.target;
        const Verdict verdict = guard->Check(request.Header(std::string(platform::net::kClientKeyHeader).c_str()),
                                             request.Header(std::string(platform::net::kTimestampHeader).c_str()),
                                             request.Header(std::string(platform::net::kSignatureHeader).c_str()),
                                             method, platform::net::SignedPath(target), NowMs());
        switch (verdict) {
            case Verdict::Ok: break;
            case Verdict::NotConfigured: return Refusal{503, VerdictText(verdict)};
            default: return Refusal{401, VerdictText(verdict)};
        }
        if (request.body.size() > settings->maxBodyBytes) return Refusal{413, "body too large"};
        return std::nullopt;
    };

    // A write about to be applied is counted for the token's player and
    // install (a caller over its rate is told to come back, 429), then its
    // signature is taken once (409 for a replay): by `claim` alone, or with
    // the upload's row in one store write.
    auto refusalOf = [](Verdict verdict) -> std::optional<Refusal> {
        switch (verdict) {
            case Verdict::Ok: return std::nullopt;
            case Verdict::Replay: return Refusal{409, VerdictText(verdict)};
            case Verdict::TooMany: return Refusal{429, VerdictText(verdict)};
            case Verdict::StoreFailed: return Refusal{500, VerdictText(verdict)};
            default: return Refusal{401, VerdictText(verdict)};
        }
    };
    auto rate = [guard, ctx, refusalOf](const http::Request& request, int64_t now) -> std::optional<Refusal> {
        const platform::cloud::Identity who = ctx->CallerOf(request).identity;
        // A guest's id is its install's: one key for both.
        std::vector<std::string> callers;
        if (!who.deviceId.empty()) callers.push_back("install:" + who.deviceId);
        if (who.uid != who.deviceId) callers.push_back("player:" + who.uid);
        return refusalOf(guard->Admit(callers, now));
    };
    auto claim = [guard, rate, refusalOf](const http::Request& request) -> std::optional<Refusal> {
        const int64_t now = NowMs();
        if (auto refusal = rate(request, now)) return refusal;
        return refusalOf(guard->Claim(request.Header(std::string(platform::net::kSignatureHeader).c_str()),
                                      request.Header(std::string(platform::net::kTimestampHeader).c_str()), now));
    };

    // The group of a path, and the board segment when it has one.
    auto groupOf = [settings](const std::string& text) -> const Group* {
        const auto id = ParseInteger(text);
        return id ? settings->FindGroup(static_cast<int>(*id)) : nullptr;
    };

    // The query's category (and direction, when `withDirection`), checked against the group.
    auto boardQuery = [](const Group& group, const Fields& fields, bool withDirection) -> std::optional<Refusal> {
        const std::string* category = fields.Find("category");
        if (!category || !IsCategoryOf(group, *category)) return Refusal{404, "unknown category"};
        if (!withDirection) return std::nullopt;
        const std::string* direction = fields.Find("direction");
        const auto order = direction ? ParseOrder(*direction) : std::nullopt;
        if (!order || *order != group.order) return Refusal{400, "unknown direction for this board"};
        return std::nullopt;
    };

    // The board a read names; nothing for the previous period of a lasting
    // board, which has none.
    auto boardOf = [settings](const Group& group, const std::string& category, bool previous) -> std::optional<BoardId> {
        if (!group.seasonal) {
            if (previous) return std::nullopt;
            return BoardId{group.id, category, std::string(kLastingPeriod)};
        }
        Season season = SeasonAt(NowMs(), settings->rankResetDayOfWeek);
        if (previous) season = PreviousSeason(season);
        return BoardId{group.id, category, std::to_string(season.startMs)};
    };

    auto seasonBounds = [settings](json& value, bool previous) {
        Season season = SeasonAt(NowMs(), settings->rankResetDayOfWeek);
        if (previous) season = PreviousSeason(season);
        value["startDt"] = std::to_string(season.startMs);
        value["endDt"] = std::to_string(season.endMs);
    };

    // The caller's token must name `uid`; on the battle boards its install's id serves too.
    auto ownerCheck = [ctx](const http::Request& request, const Group& group,
                            const std::string& uid) -> std::optional<Refusal> {
        const Caller caller = ctx->CallerOf(request);
        if (caller.refused || caller.identity.uid.empty()) return Refusal{401, "sign in first"};
        if (caller.identity.uid == uid) return std::nullopt;
        if (group.seasonal && caller.identity.deviceId == uid) return std::nullopt;
        return Refusal{403, "the token does not name this user"};
    };

    // A battle board upload holds at most what the battles started here for the token's
    // ids (the player's and its install's, whose guest results it takes over) can earn.
    auto battleBound = [ctx, settings, builtIn = m_builtIn](const http::Request& request, const Group& group,
                                                            int64_t score) -> std::optional<Refusal> {
        const platform::cloud::Identity who = ctx->CallerOf(request).identity;
        const int64_t now = NowMs();
        auto bound = ctx->loop.Ask<int64_t>(
            [ctx, settings, builtIn, who, now, id = group.id](auto done) {
                std::map<int64_t, int64_t> days;
                std::vector<std::string> ids{who.uid};
                if (who.deviceId != who.uid) ids.push_back(who.deviceId);
                for (const std::string& uid : ids) {
                    if (ctx->pg) {  // another server may have counted battles since
                        const auto keys = platform::cloud::ParsePath(BattleDaysPath(uid));
                        if (keys)
                            if (const auto stored = ctx->pg->Read(*keys)) ctx->database.Refresh(*keys, *stored);
                    }
                    for (const auto& [day, count] : BattleDays(ctx->database, uid)) days[day] += count;
                }
                BattleEarnings earnings;
                bool configured = false;
                for (const char* path : {"config/Battle", "Dev/config/Battle"})
                    if (const json config = ctx->database.Get(path); config.is_object()) {
                        earnings = Larger(earnings, EarningsOf(config));
                        configured = true;
                    }
                if (!configured) earnings = builtIn;
                if (settings->pointsPerBattle >= 0) earnings.perBattle = settings->pointsPerBattle;
                if (settings->honorPointsPerSeason >= 0) earnings.perSeason = settings->honorPointsPerSeason;
                done(BattleBound(id, days, earnings, now, settings->rankResetDayOfWeek));
            },
            std::chrono::milliseconds(10000));
        if (!bound) return Refusal{503, "server busy"};
        if (score > *bound) return Refusal{403, "more points than the battles played here can earn"};
        return std::nullopt;
    };

    // A classic score holds at most what a clear of the category's deals pays
    // under the built-in combo tables and those the database serves the game
    // ("config/Config_List", "Dev/config/Config_List"); a time at least what a
    // clear is booked with.
    auto classicBound = [ctx, deals = &m_classicDeals, builtIn = m_builtInCombos](
                            const Group& group, const std::string& category, int64_t value) -> std::optional<Refusal> {
        if (group.id == kTimeGroup && value < kLeastClearSeconds)
            return Refusal{400, "less time than a clear can be booked with"};
        if (group.id != kScoreGroup) return std::nullopt;
        const auto shapes = deals->find(category);
        if (shapes == deals->end()) return Refusal{503, "the deals of this category are unknown"};
        auto combos = ctx->loop.Ask<ComboPay>(
            [ctx, builtIn](auto done) {
                ComboPay pay = builtIn;
                for (const char* path : {"config/Config_List", "Dev/config/Config_List"})
                    pay = Larger(std::move(pay), ComboPayOf(ctx->database.Get(path)));
                done(std::move(pay));
            },
            std::chrono::milliseconds(10000));
        if (!combos) return Refusal{503, "server busy"};
        if (value > MostClassicScore(shapes->second, *combos))
            return Refusal{400, "more points than a clear of this mode can earn"};
        return std::nullopt;
    };

    const std::string prefix(platform::net::kLeaderboardPathPrefix);

    context.http.AddBlocking("GET", prefix + R"((lb|lb-prev)/([^/]+)/([^/]+)/list)",
                     [=](const http::Request& request, http::Response& response) {
        if (auto refusal = admit(request, "GET")) return Refuse(response, *refusal);
        const Group* group = groupOf(request.matches[2]);
        if (!group || request.matches[3] != "board") return Refuse(response, {404, "unknown board"});
        const auto fields = Fields::Of(request.params);
        if (!fields) return Refuse(response, {400, "a field is given twice"});
        if (auto refusal = boardQuery(*group, *fields, true)) return Refuse(response, *refusal);
        const std::string* minText = fields->Find("minRank");
        const std::string* maxText = fields->Find("maxRank");
        auto low = minText ? ParseInteger(*minText) : std::nullopt;
        auto high = maxText ? ParseInteger(*maxText) : std::nullopt;
        if (!low || !high) return Refuse(response, {400, "minRank and maxRank must be integers"});
        // The client's own clamp, kept here too: at most 100 rows from rank 1 on.
        int64_t first = std::max<int64_t>(1, *low);
        int64_t last = *high < first ? first + 10 : std::min(*high, first + 99);
        const bool previous = request.matches[1] == "lb-prev";
        json value = json::object();
        json ranks = json::array();
        if (const auto board = boardOf(*group, *fields->Find("category"), previous)) {
            const auto rows = store->Range(*board, group->order, first, last);
            if (!rows) return Refuse(response, {500, "storage failed"});
            for (const auto& row : *rows) ranks.push_back(RowJson(row));
        }
        value["ranks"] = std::move(ranks);
        if (group->seasonal) seasonBounds(value, previous);
        Reply(response, std::move(value));
    });

    context.http.AddBlocking("GET", prefix + R"(lb/([^/]+)/([^/]+)/list-around/([^/]+))",
                     [=](const http::Request& request, http::Response& response) {
        if (auto refusal = admit(request, "GET")) return Refuse(response, *refusal);
        const Group* group = groupOf(request.matches[1]);
        if (!group || request.matches[2] != "board") return Refuse(response, {404, "unknown board"});
        const std::string uid = request.matches[3];
        if (!IsValidId(uid)) return Refuse(response, {400, "bad user id"});
        const auto fields = Fields::Of(request.params);
        if (!fields) return Refuse(response, {400, "a field is given twice"});
        if (auto refusal = boardQuery(*group, *fields, false)) return Refuse(response, *refusal);
        const std::string* sizeText = fields->Find("pageSize");
        const auto asked = sizeText ? ParseInteger(*sizeText) : std::nullopt;
        if (!asked) return Refuse(response, {400, "pageSize must be an integer"});
        const int64_t size = *asked < 0 ? 10 : std::min<int64_t>(*asked, 100);
        const BoardId board = *boardOf(*group, *fields->Find("category"), false);
        json ranks = json::array();
        const auto own = store->Find(board, group->order, uid);
        if (!own) return Refuse(response, {500, "storage failed"});
        if (*own && size > 0) {
            const int64_t first = std::max<int64_t>(1, (*own)->rank - size / 2);
            const auto rows = store->Range(board, group->order, first, first + size - 1);
            if (!rows) return Refuse(response, {500, "storage failed"});
            for (const auto& row : *rows) ranks.push_back(RowJson(row));
        }
        Reply(response, json{{"ranks", std::move(ranks)}});
    });

    context.http.AddBlocking("GET", prefix + R"((lb|lb-prev)/([^/]+)/([^/]+)/([^/]+))",
                     [=](const http::Request& request, http::Response& response) {
        if (auto refusal = admit(request, "GET")) return Refuse(response, *refusal);
        const Group* group = groupOf(request.matches[2]);
        if (!group || request.matches[3] != "board") return Refuse(response, {404, "unknown board"});
        const std::string uid = request.matches[4];
        if (!IsValidId(uid)) return Refuse(response, {400, "bad user id"});
        const auto fields = Fields::Of(request.params);
        if (!fields) return Refuse(response, {400, "a field is given twice"});
        if (auto refusal = boardQuery(*group, *fields, true)) return Refuse(response, *refusal);
        const auto board = boardOf(*group, *fields->Find("category"), request.matches[1] == "lb-prev");
        if (!board) return Reply(response, nullptr);
        const auto own = store->Find(*board, group->order, uid);
        if (!own) return Refuse(response, {500, "storage failed"});
        Reply(response, *own ? RowJson(**own) : json(nullptr));
    });

    context.http.AddBlocking("POST", prefix + R"(lb/([^/]+)/([^/]+))", [=](const http::Request& request, http::Response& response) {
        if (auto refusal = admit(request, "POST")) return Refuse(response, *refusal);
        const Group* group = groupOf(request.matches[1]);
        if (!group) return Refuse(response, {404, "unknown board"});
        const std::string uid = request.matches[2];
        if (!IsValidId(uid)) return Refuse(response, {400, "bad user id"});
        if (auto refusal = ownerCheck(request, *group, uid)) return Refuse(response, *refusal);
        // The form is read from the body alone: a query cannot add fields to it.
        http::Params form;
        http::ParseQuery(request.body, form);
        const auto fields = Fields::Of(form);
        if (!fields) return Refuse(response, {400, "a field is given twice"});
        if (auto refusal = boardQuery(*group, *fields, true)) return Refuse(response, *refusal);
        const std::string* groupId = fields->Find("groupId");
        if (!groupId || ParseInteger(*groupId) != std::optional<int64_t>(group->id))
            return Refuse(response, {400, "groupId differs from the path"});
        const std::string* formUid = fields->Find("uId");
        if (!formUid || *formUid != uid) return Refuse(response, {400, "uId differs from the path"});
        const std::string* scoreText = fields->Find("score");
        const auto score = scoreText ? ParseInteger(*scoreText) : std::nullopt;
        if (!score) return Refuse(response, {400, "score must be an integer"});
        if (*score < group->minValue || *score > group->maxValue) return Refuse(response, {400, "score out of range"});
        const std::string* payloadText = fields->Find("payload");
        const auto payload = payloadText ? CleanPayload(*payloadText) : std::nullopt;
        if (!payload) return Refuse(response, {400, "payload must be an object with nickname and tier"});
        bool overwrite = false;
        if (const std::string* text = fields->Find("overwrite")) {
            if (*text == "True" || *text == "true") overwrite = true;
            else if (*text != "False" && *text != "false") return Refuse(response, {400, "overwrite must be True or False"});
        }
        if (group->seasonal) {
            if (auto refusal = battleBound(request, *group, *score)) return Refuse(response, *refusal);
        } else if (auto refusal = classicBound(*group, *fields->Find("category"), *score)) {
            return Refuse(response, *refusal);
        }
        const BoardId board = *boardOf(*group, *fields->Find("category"), false);
        const int64_t now = NowMs();
        if (auto refusal = rate(request, now)) return Refuse(response, *refusal);
        const auto signature = guard->ClaimOf(request.Header(std::string(platform::net::kSignatureHeader).c_str()),
                                              request.Header(std::string(platform::net::kTimestampHeader).c_str()), now);
        if (!signature) return Refuse(response, *refusalOf(Verdict::BadTimestamp));
        // The claim and the row in one write: one commit an upload, and neither without the other.
        const auto stored = store->SubmitClaimed(board, group->order, Entry{uid, *score, *payload, now}, overwrite, *signature);
        if (!stored) return Refuse(response, *refusalOf(Verdict::StoreFailed));
        if (!*stored) return Refuse(response, *refusalOf(Verdict::Replay));
        Reply(response, true);
    });

    context.http.AddBlocking("DELETE", prefix + R"(lb/([^/]+)/([^/]+))", [=](const http::Request& request, http::Response& response) {
        if (auto refusal = admit(request, "DELETE")) return Refuse(response, *refusal);
        const Group* group = groupOf(request.matches[1]);
        if (!group) return Refuse(response, {404, "unknown board"});
        const std::string uid = request.matches[2];
        if (!IsValidId(uid)) return Refuse(response, {400, "bad user id"});
        if (auto refusal = ownerCheck(request, *group, uid)) return Refuse(response, *refusal);
        const auto fields = Fields::Of(request.params);
        if (!fields) return Refuse(response, {400, "a field is given twice"});
        std::string category;
        if (const std::string* all = fields->Find("categoryAll"); all && *all == "true") {
        } else if (auto refusal = boardQuery(*group, *fields, false)) {
            return Refuse(response, *refusal);
        } else {
            category = *fields->Find("category");
        }
        if (auto refusal = claim(request)) return Refuse(response, *refusal);
        const auto removed = store->Remove(group->id, category, uid);
        if (!removed) return Refuse(response, {500, "storage failed"});
        Reply(response, *removed > 0);
    });

    auto unknown = [](const http::Request&, http::Response& response) {
        Refuse(response, {404, "unknown leaderboard request"});
    };
    context.http.AddBlocking("GET", prefix + ".*", unknown);
    context.http.AddBlocking("POST", prefix + ".*", unknown);
    context.http.AddBlocking("DELETE", prefix + ".*", unknown);
}

}  // namespace backend
