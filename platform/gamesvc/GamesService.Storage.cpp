/*
 * Writes the whole service state as one JSON document and reads it back. Save builds the document
 * afresh from the members, so each caller stores everything and not just its own change. Load goes
 * the other way when the service is constructed, filling locals first and handing them to the
 * members once all of them have been read. The two must agree on key names, since a missing key
 * makes Load reject the file.
 */
#include "platform/gamesvc/GamesService.h"
#include "platform/core/JsonFile.h"

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/storage/FileIO.h"

// gamesvc.json:
//   {"guest": {"id","name"} | null, "last_signed_in": "<player id>",
//    "boards": {"<board>": [{"player_id","name","score","time"}]},
//    "players": {"<player id>": {"achievements": {"<id>": {...}}, "variables": {"<name>": int}}}}
// "time" values are milliseconds since 1970 UTC.

namespace platform::gamesvc {
namespace {

using nlohmann::json;

// The id is left out because Save uses it as the key of this object.
json AchievementToJson(const Achievement& a) {
    return {{"percent", a.percent}, {"steps", a.currentSteps}, {"total", a.totalSteps},
            {"unlocked", a.unlocked}, {"hidden", a.hidden},    {"time", a.unlockedUnixMillis}};
}

// at() throws on a missing key and get on a type it cannot convert. Load catches both, so one bad
// achievement rejects the whole file.
Achievement AchievementFromJson(const std::string& id, const json& j) {
    Achievement a;
    a.id = id;
    a.percent = j.at("percent").get<double>();
    a.currentSteps = j.at("steps").get<int>();
    a.totalSteps = j.at("total").get<int>();
    a.unlocked = j.at("unlocked").get<bool>();
    a.hidden = j.at("hidden").get<bool>();
    a.unlockedUnixMillis = j.at("time").get<int64_t>();
    return a;
}

}  // namespace

// Answers whether the file was written. Ranks are left out because LoadScores works them out, and
// so is the signed-in state, so a restart begins signed out.
bool GamesService::Save() {
    json boards = json::object();
    for (const auto& [id, entries] : boards_) {
        json list = json::array();
        for (const auto& e : entries)
            list.push_back({{"player_id", e.playerId}, {"name", e.playerName}, {"score", e.score}, {"time", e.unixMillis}});
        boards[id] = std::move(list);
    }
    json players = json::object();
    for (const auto& [id, data] : players_) {
        json achievements = json::object();
        for (const auto& [key, a] : data.achievements) achievements[key] = AchievementToJson(a);
        players[id] = {{"achievements", std::move(achievements)}, {"variables", data.variables}};
    }
    json document = {{"guest", guest_ ? json{{"id", guest_->id}, {"name", guest_->name}} : json(nullptr)},
                     {"last_signed_in", lastSignedIn_},
                     {"boards", std::move(boards)},
                     {"players", std::move(players)}};
    // The replace handler writes the Unicode replacement character for invalid UTF-8, for example
    // in a player name. With the default handler dump would throw and nothing would be saved.
    return storage::WriteFileAtomic(folder_ / kFileName,
                                    document.dump(1, ' ', false, json::error_handler_t::replace) + "\n");
}

// A file that does not read back whole is kept aside and the service starts
// empty, rather than half-loaded.
void GamesService::Load() {
    const auto path = folder_ / kFileName;
    const auto read = ReadJsonFile(path);
    // A first run has no file yet, so nothing is logged or kept aside.
    if (read.fault == JsonFault::Missing) return;
    if (!read) {
        LUMO_LOG_ERROR("gamesvc: " + path.string() + " " + read.reason + "; starting empty");
        storage::KeepAside(path);
        return;
    }
    try {
        const json& document = read.value;
        std::optional<Player> guest;
        if (const json& g = document.at("guest"); !g.is_null())
            guest = Player{g.at("id").get<std::string>(), g.at("name").get<std::string>(), ""};
        std::map<std::string, std::vector<ScoreEntry>, std::less<>> boards;
        for (const auto& [id, list] : document.at("boards").items())
            for (const auto& e : list)
                boards[id].push_back({e.at("player_id").get<std::string>(), e.at("name").get<std::string>(),
                                      e.at("score").get<int64_t>(), e.at("time").get<int64_t>(), 0});
        std::map<std::string, PlayerData, std::less<>> players;
        for (const auto& [id, p] : document.at("players").items()) {
            PlayerData& data = players[id];
            for (const auto& [key, a] : p.at("achievements").items())
                data.achievements.emplace(key, AchievementFromJson(key, a));
            for (const auto& [key, v] : p.at("variables").items()) data.variables.emplace(key, v.get<int64_t>());
        }
        // This read can still throw, so it comes before any other member changes; the moves below
        // it raise no JSON error. A failure at any point therefore leaves the members as they
        // were, which is empty at construction.
        lastSignedIn_ = document.at("last_signed_in").get<std::string>();
        guest_ = std::move(guest);
        boards_ = std::move(boards);
        players_ = std::move(players);
    } catch (const json::exception& e) {
        LUMO_LOG_ERROR("gamesvc: " + path.string() + " is unusable (" + e.what() + "); starting empty");
        storage::KeepAside(path);
    }
}

}  // namespace platform::gamesvc
