#pragma once
// The synthesiser's clip makers, one per sound; Synthesiser.cpp names them.
// Effects live in Synthesiser.Effects.cpp, loops and music in Synthesiser.Music.cpp.

#include "platform/audio/AudioClip.h"

#include <string>

namespace platform::audio::synth {

// Card handling and the board.
AudioClip CardFlip(std::string name);
AudioClip CardDeal(std::string name);
AudioClip CardPlay(std::string name);
AudioClip StockDraw(std::string name);
AudioClip WrongMove(std::string name);
AudioClip Undo(std::string name);
AudioClip Hint(std::string name);
AudioClip Match(std::string name, int number);  // number 1..Synthesiser::kMatchNotes
AudioClip ComboSingle(std::string name);
AudioClip ComboMix(std::string name);
AudioClip GameStart(std::string name);

// Rewards and results.
AudioClip Star(std::string name, int stars);     // 1..3
AudioClip StageClear(std::string name);
AudioClip TierUp(std::string name);
AudioClip Coin(std::string name);
AudioClip BattleLose(std::string name);
AudioClip GaugeUp(std::string name);
AudioClip GaugeDown(std::string name);

// Interface.
AudioClip ButtonClick(std::string name);
AudioClip PopupOpen(std::string name);
AudioClip PopupClose(std::string name);
AudioClip CountdownTick(std::string name);

// Loops.
AudioClip AlarmLoop(std::string name);
AudioClip MatchingLoop(std::string name);
AudioClip MusicCalm(std::string name);
AudioClip MusicBattle(std::string name);

}  // namespace platform::audio::synth
