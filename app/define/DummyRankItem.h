#pragma once
// One row of the dummy leaderboard table that seeds the classic boards of a
// new install.

#include <cstdint>
#include <string>

#include "app/records/Record.h"

namespace AppDefine {

struct DummyRankItem {
    int32_t tier = 0;
    std::string uid;
    std::string name;
    int32_t score = 0;   // value of the Score boards
    int32_t time = 0;    // value of the Time boards
    int32_t streak = 0;  // value of the Streak boards

    LUMO_RECORD(DummyRankItem, "AppDefine.DummyRankItem", tier, uid, name, score, time, streak)
};

}  // namespace AppDefine
