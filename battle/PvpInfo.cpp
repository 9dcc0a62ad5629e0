/*
 * Turns the match's JSON into records and back. Small readers take one key each and share one
 * rule: a missing key succeeds and leaves the target as it was, while a value of the wrong kind
 * fails the whole parse. Player streams go through the strict Read helpers, apart from the room
 * node, whose texts and numbers go through the looser Room helpers. Both parsers fill a separate
 * object first, so a failed read never leaves a half-filled result.
 */
#include "battle/PvpInfo.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include <nlohmann/json.hpp>

#include "app/util/GameUtils.h"

namespace Battle::PvP {
namespace {

using nlohmann::json;

bool ReadInt(const json& object, const char* key, int32_t& out) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_number()) return false;
    const double v = it->get<double>();
    // The range is tested before the cast, which is undefined for values outside int32_t. 12.0
    // reads as 12, while 12.5 and 3000000000 are refused.
    if (v != std::floor(v) || v < INT32_MIN || v > INT32_MAX) return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool ReadFloat(const json& object, const char* key, float& out) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_number()) return false;
    out = it->get<float>();
    return true;
}

bool ReadBool(const json& object, const char* key, bool& out) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    // Only a JSON true or false passes; 1 and "true" are refused.
    if (!it->is_boolean()) return false;
    out = it->get<bool>();
    return true;
}

// The room node's keys are read from their text form: a string as it is,
// anything else as its JSON text.
std::string TextForm(const json& value) { return value.is_string() ? value.get<std::string>() : value.dump(); }

bool RoomText(const json& object, const char* key, std::string& out) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    // Numbers and booleans pass as their text, so an id stored as 7 reads as "7".
    if (it->is_object() || it->is_array()) return false;
    out = TextForm(*it);
    return true;
}

bool RoomInt(const json& object, const char* key, int32_t& out) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    const std::string text = TextForm(*it);
    int32_t value = 0;
    // The whole text must be used up: 7 and "7" both read as 7, but "7a", " 7", 7.0 and an empty
    // string fail.
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = value;
    return true;
}

bool RoomFloat(const json& object, const char* key, float& out) {
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (it->is_number()) {
        out = it->get<float>();
        return true;
    }
    if (!it->is_string()) return false;
    const std::string text = it->get<std::string>();
    char* end = nullptr;
    const float value = std::strtof(text.c_str(), &end);
    // Empty text needs its own test: strtof stops at its start, which is also its end, so the end
    // check alone would accept it as 0.
    if (text.empty() || end != text.c_str() + text.size()) return false;
    out = value;
    return true;
}

}  // namespace

std::string PlayerSync::ToJson() const {
    // The ordered type keeps the keys as inserted; plain json would sort them by name.
    nlohmann::ordered_json out;
    out["score"] = score;
    out["remainSec"] = remainSec;
    out["remainCard"] = remainCard;
    out["actions"] = nlohmann::ordered_json::array();
    for (const auto& a : actions) {
        nlohmann::ordered_json action;
        action["type"] = a.type;
        action["cardNum"] = a.cardNum;
        action["cardID"] = a.cardID;
        action["idleSec"] = a.idleSec;
        out["actions"].push_back(std::move(action));
    }
    return out.dump();
}

std::optional<PlayerSync> PlayerSync::Parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    // With exceptions off, broken text gives a discarded value, which the object test below turns
    // away.
    const json object = json::parse(text, nullptr, false);
    if (!object.is_object()) return std::nullopt;
    PlayerSync sync;
    if (!ReadInt(object, "score", sync.score) || !ReadFloat(object, "remainSec", sync.remainSec) ||
        !ReadInt(object, "remainCard", sync.remainCard))
        return std::nullopt;
    if (auto it = object.find("actions"); it != object.end()) {
        if (!it->is_array()) return std::nullopt;
        for (const auto& entry : *it) {
            AiCardActionInfo action;
            // One unreadable action refuses the whole stream, not just that entry, so later
            // actions never move up into its place. Keys an action lacks keep the defaults of
            // AiCardActionInfo.
            if (!entry.is_object() || !ReadInt(entry, "type", action.type) || !ReadInt(entry, "cardNum", action.cardNum) ||
                !ReadInt(entry, "cardID", action.cardID) || !ReadFloat(entry, "idleSec", action.idleSec))
                return std::nullopt;
            sync.actions.push_back(action);
        }
    }
    return sync;
}

bool Info::PvpSyncInfo::RoomData::Parse(std::string_view text) { return Parse(text, GameUtils::GetBattleUUID()); }

bool Info::PvpSyncInfo::RoomData::Parse(std::string_view text, const std::string& ownUid) {
    if (text.empty()) return false;
    const json node = json::parse(text, nullptr, false);
    if (!node.is_object()) return false;
    // Read onto a copy; the record takes it only when every key read.
    RoomData next = *this;
    if (!ReadBool(node, "init", next.init) || !RoomText(node, "state", next.state) ||
        !RoomText(node, "owner", next.owner) || !RoomInt(node, "stage", next.stage) ||
        !RoomInt(node, "seed", next.seed) || !RoomInt(node, "difficult", next.difficult) ||
        !RoomInt(node, "grade", next.grade))
        return false;
    // A missing winner, or one that is not an object, is passed over and the earlier values stay.
    // The rematch and players blocks follow the same rule.
    if (auto it = node.find("winner"); it != node.end() && it->is_object()) {
        if (!RoomText(*it, "uid", next.winner.uid) || !RoomFloat(*it, "remainSec", next.winner.remainSec) ||
            !RoomInt(*it, "remainCard", next.winner.remainCard) || !RoomInt(*it, "score", next.winner.score))
            return false;
    }
    if (auto it = node.find("rematch"); it != node.end() && it->is_object()) {
        if (!RoomText(*it, "state", next.rematch.state) || !RoomText(*it, "muid", next.rematch.muid) ||
            !RoomText(*it, "uid", next.rematch.uid))
            return false;
    }
    if (auto it = node.find("players"); it != node.end() && it->is_object()) {
        for (const auto& [uid, player] : it->items()) {
            // Each entry but the own one is read over the same otherData, and keys it lacks keep
            // what an earlier node gave.
            if (uid == ownUid || !player.is_object()) continue;
            if (!RoomText(player, "uid", next.otherData.uid) || !RoomText(player, "name", next.otherData.name) ||
                !RoomText(player, "state", next.otherData.state) || !RoomInt(player, "grade", next.otherData.grade))
                return false;
        }
    }
    *this = std::move(next);
    return true;
}

}  // namespace Battle::PvP
