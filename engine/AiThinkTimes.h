#pragma once
// The think times of AI opponents, as the battle configuration gives them
// (its Common.aiDifficult list). The caller copies them in; the solver reads
// no configuration of its own.

#include <cstdint>
#include <vector>

struct AiThinkTime {
    int32_t diff = 0;  // AI difficulty
    float min = 0;     // seconds
    float max = 0;     // seconds
};

struct AiThinkTimes {
    std::vector<AiThinkTime> aiDifficult;  // a difficulty without a row uses the first row
};
