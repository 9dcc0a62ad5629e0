#pragma once
// Shared helpers: the sprite names of a card face, the engine's mode for a
// play mode, the player's battle identity, AI names and think times, the
// battle grade icon, the device language and Unix-time conversion.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/define/AppDefineEnums.h"
#include "engine/Enums.h"
#include "platform/core/DateTime.h"

namespace platform::render {
struct Sprite;
}

class GameUtils {
public:
    // The 62 letters and digits AI names are drawn from.
    static constexpr std::string_view chars = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ1234567890";

    // The main, suit, number and main-background sprite names of one face in
    // a card-front skin type (1..4; any other leaves main and background empty).
    static void GetCardSpriteNames(AppDefine::CardType cardType, int cardNum, int skinType,
                                   std::string& mainSpriteName, std::string& typeSpriteName,
                                   std::string& numSpriteName, std::string& mainBGSpriteName);

    // The engine's mode; a mode without one logs and gives LEVEL.
    static Lumo::GAME_MODE InGameMode2LogicGameMode(AppDefine::GameMode mode);

    static std::string GetBattleUUID();
    static std::string GetBattleGuestUUID();
    static std::string GetBattleNickName();
    static std::string CreateAIName();
    // Seconds between min and max (both possible) of the AI difficulty row `aiDiff`, or the first row.
    static float GetAiIdleTime(int aiDiff);

    static platform::DateTime UnixTimeStampToDateTime(int64_t unixTimeStamp);  // milliseconds, UTC
    static void GetBattleGradeSprite(int grade, std::function<void(std::shared_ptr<const platform::render::Sprite>)> OnResult);
    // The sprite name of a grade's icon in "PopupUIAtlas".
    static std::string_view BattleGradeSpriteName(int grade);
    static std::string GetLanguageCode();
};
