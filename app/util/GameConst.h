#pragma once
// Level rules shared by the deal selection and the level-challenge screens
// (beside the constant table AppDefine::GameConst).

#include <string_view>

struct GameConst {
    static constexpr std::string_view KEY_SAVE = "KEY_SAVED_GAME";
    // Every level whose number is a multiple of this is a hard level...
    static constexpr int HARDLEVEL_MULTIPLE_VALUE = 10;
    // ...and is dealt this much harder.
    static constexpr int HARDLEVEL_ADDITIONAL_DIFFICULTY = 2;
};
