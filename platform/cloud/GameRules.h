#pragma once
// This game's database rules. The same rules hold under "Dev/" (developer
// mode), with every look-up of room data made under "Dev/" too.
//
//   config/...                          read: anyone; write: never
//   save_data/{uid}/...                 read, write: only that uid
//   agree_data/{id}/...                 read, write: only the uid or device id {id}
//   pvpqueue/{uid}/...                  read: only that uid; write: never (the queue functions do)
//   pvpmatch/{muid}/...                 read: the room's players, those listed under
//                                       pvpmatch/{muid}/roomData/players/{uid}
//   pvpmatch/{muid}/playersAction/{uid} write: that player, while in the room, the
//                                       whole stream at once, only while the room
//                                       is in "play" (or "gameover" before that
//                                       player's result); a write keeps every action
//                                       already there, in order, and holds at most
//                                       kMaxStreamActions
//   survival/{muid}/...                 read: the people listed in
//                                       survival/{muid}/roomState/userUIDs
//   survival/{muid}/roomData, .../ai    write: the room owner named at
//                                       survival/{muid}/roomState/owner
//                                       (roomData once: an initialised record stays)
//
// Everything else is refused, and a client without an identity may only read
// "config". Room membership and ownership are what the server wrote, so the
// functions must list the players before they hand a room id to a client.

#include "platform/cloud/Rules.h"

namespace platform::cloud {

class GameRules : public Rules {
public:
    // More than a 60 s game can make (52 play cards, the stock, undos).
    static constexpr size_t kMaxStreamActions = 400;

    bool Allows(Access access, const PathKeys& keys, const Identity& who,
                const nlohmann::json& root) const override;
    bool AllowsValue(const PathKeys& keys, const Identity& who, const nlohmann::json& root,
                     const nlohmann::json& value) const override;
};

}  // namespace platform::cloud
