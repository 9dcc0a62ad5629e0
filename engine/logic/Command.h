#pragma once
// The "Command" of every engine answer.

#include <cstdint>

namespace Lumo::Logic {

enum class Command : int32_t {
    SLOT_INIT = 0,        // a deal
    PLAYCARD_INIT = 1,
    HANDCARD_INIT = 2,
    HAND_OPEN_FIRST = 3,  // the stage's first draw; never undone
    HAND_OPEN = 4,
    HAND_CARD_ADD = 5,
    TRASH_WILD_ADD = 6,
    SLOT_TOUCH = 7,
    UNDO = 8,
};

constexpr int32_t ToInt(Command command) { return static_cast<int32_t>(command); }

}  // namespace Lumo::Logic
