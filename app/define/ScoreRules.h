#pragma once
// The classic game's score rules, read by the board (InGameMgr) and by
// lumo-server's bound on what a clear can pay: a played card by its place in
// the run since the last draw, the cleared board, each stock card left at the
// clear, and the play time. Combo bonuses come from the configuration.

#include <algorithm>

#include "app/define/GameConst.h"

namespace AppDefine::ScoreRules {

inline constexpr int CLEAR_BONUS = 50;  // the cleared board
// Any game of this many seconds or less pays the time bonus of this many.
inline constexpr int TIME_BONUS_LEAST_SECONDS = 30;

// The `run`-th card played since the last draw: 10, 20, 30, 40, then 50.
constexpr int RunCardScore(int run) { return std::min(run * GameConst::CARD_SCORE, GameConst::MAX_CARD_SCORE); }

// The stock card at `index` from the top: 60, 70, 80, 90, then 100.
constexpr int StockCardBonus(int index) {
    return std::min(GameConst::SCORE_STOCK_FROM + GameConst::SCORE_STOCK_PER_CARD * (index + 1),
                    GameConst::SCORE_STOCK_MAX);
}

// The whole seconds a clear is booked with: a clear within the first second
// of play reads 0, which counts as 30.
constexpr int BookedSeconds(int playingTime) { return playingTime == 0 ? TIME_BONUS_LEAST_SECONDS : playingTime; }

// 500000 / seconds, never more than for 30 s (so a time of 0 never divides).
constexpr int TimeBonus(int playingTime) {
    return GameConst::SCORE_PLAY_TIME / std::max(playingTime, TIME_BONUS_LEAST_SECONDS);
}

}  // namespace AppDefine::ScoreRules
