/*
 * Decides whether an identity may read or write a database path, from the shape of the path and
 * the room data already stored. Allows strips a leading "Dev" key, chooses by the top key and
 * refuses any it does not list. AllowsValue judges the value being written and relies on Allows
 * having passed for the same path. Both read room nodes through RoomView, which puts the "Dev" key
 * back, so a developer room is judged by its own data.
 */
#include "platform/cloud/GameRules.h"

#include "platform/cloud/JsonTree.h"

namespace platform::cloud {
namespace {

constexpr const char* kDevRoot = "Dev";

// An empty id matches no key, so an identity without a device id gains nothing from that
// comparison.
bool IsSelf(const std::string& key, const std::string& id) { return !id.empty() && key == id; }

// Looks up nodes of the room that the keys point into, under the same root.
class RoomView {
public:
    // Keeps only a reference to the tree, so a view must not outlive the check it was made for.
    RoomView(const nlohmann::json& root, bool dev, std::string top, std::string muid)
        : m_root(root), m_top(std::move(top)), m_muid(std::move(muid)), m_dev(dev) {}

    const nlohmann::json* Find(std::initializer_list<std::string> below) const {
        PathKeys keys;
        if (m_dev) keys.push_back(kDevRoot);
        keys.push_back(m_top);
        keys.push_back(m_muid);
        keys.insert(keys.end(), below);
        return tree::Find(m_root, keys);
    }

private:
    const nlohmann::json& m_root;
    std::string m_top;
    std::string m_muid;
    bool m_dev;
};

// Having a node under players is what counts; its content is not looked at.
bool IsPvpPlayer(const RoomView& room, const std::string& uid) {
    return room.Find({"roomData", "players", uid}) != nullptr;
}

bool IsSurvivalMember(const RoomView& room, const std::string& uid) {
    const nlohmann::json* members = room.Find({"roomState", "userUIDs"});
    // The list may be an array or an object. Iterating an object visits its values, so {"0": "u1"}
    // names the same member as ["u1"].
    if (!members || !(members->is_array() || members->is_object())) return false;
    for (const auto& member : *members) {
        if (member.is_string() && member.get<std::string>() == uid) return true;
    }
    return false;
}

bool IsSurvivalOwner(const RoomView& room, const std::string& uid) {
    const nlohmann::json* owner = room.Find({"roomState", "owner"});
    return owner && owner->is_string() && owner->get<std::string>() == uid;
}

// Players of the match read the whole room but write only at or below their own node, as in
// pvpmatch/m1/playersAction/u1, where rel[3] is the writer's id.
bool AllowsPvpRoom(Access access, const PathKeys& rel, const Identity& who, const RoomView& room) {
    if (!IsPvpPlayer(room, who.uid)) return false;
    if (access == Access::Read) return true;
    return rel.size() >= 4 && rel[2] == "playersAction" && rel[3] == who.uid;
}

// Each member reads the whole room. Writing takes the owner, who must also be in the member list,
// and reaches only roomData and ai.
bool AllowsSurvivalRoom(Access access, const PathKeys& rel, const Identity& who, const RoomView& room) {
    if (!IsSurvivalMember(room, who.uid)) return false;
    if (access == Access::Read) return true;
    return rel.size() >= 3 && (rel[2] == "roomData" || rel[2] == "ai") && IsSurvivalOwner(room, who.uid);
}

// An action stream replaces its node whole and only grows, while its player
// plays: in "play", and in "gameover" until the player's own result (the last
// move of the slower player may still be on its way).
bool AllowsStream(const RoomView& room, const std::string& uid, const nlohmann::json& value) {
    const nlohmann::json* state = room.Find({"roomData", "state"});
    if (!state || !value.is_object()) return false;
    const bool playing = *state == "play" || (*state == "gameover" && !room.Find({"roomData", "players", uid, "result"}));
    if (!playing) return false;
    auto actions = value.find("actions");
    if (actions == value.end() || !actions->is_array() || actions->size() > GameRules::kMaxStreamActions)
        return false;
    const nlohmann::json* before = room.Find({"playersAction", uid, "actions"});
    // With no list stored yet there is nothing to preserve, so the first write passes.
    if (!before || !before->is_array()) return true;
    // A stored [a, b] accepts [a, b] or [a, b, c], but refuses [a] as shorter and [a, x, c] as
    // changed.
    if (before->size() > actions->size()) return false;
    for (size_t i = 0; i < before->size(); ++i)
        if ((*before)[i] != (*actions)[i]) return false;
    return true;
}

}  // namespace

bool GameRules::Allows(Access access, const PathKeys& keys, const Identity& who,
                       const nlohmann::json& root) const {
    const bool dev = !keys.empty() && keys[0] == kDevRoot;
    // Dropping the "Dev" key gives both roots the same indices: Dev/pvpmatch/m1 and pvpmatch/m1
    // both have the room id in rel[1].
    const PathKeys rel(keys.begin() + (dev ? 1 : 0), keys.end());
    if (rel.empty()) return false;
    const std::string& top = rel[0];
    // Comes before the identity test, so config can be read without a uid.
    if (top == "config") return access == Access::Read;
    // A path that names only a top key, such as save_data, would cover everyone's data and is
    // refused; the test also guards the uses of rel[1] below.
    if (who.uid.empty() || rel.size() < 2) return false;

    if (top == "save_data") return IsSelf(rel[1], who.uid);
    if (top == "agree_data") return IsSelf(rel[1], who.uid) || IsSelf(rel[1], who.deviceId);
    if (top == "pvpqueue") return access == Access::Read && IsSelf(rel[1], who.uid);
    if (top == "pvpmatch") return AllowsPvpRoom(access, rel, who, RoomView(root, dev, top, rel[1]));
    if (top == "survival") return AllowsSurvivalRoom(access, rel, who, RoomView(root, dev, top, rel[1]));
    return false;
}

bool GameRules::AllowsValue(const PathKeys& keys, const Identity& who, const nlohmann::json& root,
                            const nlohmann::json& value) const {
    const bool dev = !keys.empty() && keys[0] == kDevRoot;
    const PathKeys rel(keys.begin() + (dev ? 1 : 0), keys.end());
    // A Survival room's data is written once: an initialised record stays.
    if (rel.size() >= 3 && rel[0] == "survival" && rel[2] == "roomData") {
        // Only a stored boolean true closes the record. A missing or false flag leaves it
        // writable, and the test covers writes below roomData too.
        const nlohmann::json* initialized = RoomView(root, dev, rel[0], rel[1]).Find({"roomData", "initialized"});
        return !(initialized && initialized->is_boolean() && initialized->get<bool>());
    }
    // Other paths have no rule on the value. A stream must be written at exactly four keys, since
    // AllowsStream compares the whole node; a write to pvpmatch/m1/playersAction/u1/actions is
    // refused.
    if (rel.size() < 3 || rel[0] != "pvpmatch" || rel[2] != "playersAction") return true;
    // Allows let only the writer's own stream (or below it) through.
    return rel.size() == 4 && AllowsStream(RoomView(root, dev, rel[0], rel[1]), who.uid, value);
}

}  // namespace platform::cloud
