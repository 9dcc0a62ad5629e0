/*
 * Turns card, mode and grade values into sprite names or engine values by switch, and builds
 * player identity and AI behaviour from the app services and the data manager. The data manager
 * may not exist yet, so the methods that read it check isExist() first and fall back to another id
 * or to zero. Nothing is stored here between calls.
 */
#include "app/util/GameUtils.h"

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/util/Debug.h"
#include "app/util/LanguageCode.h"
#include "app/util/SpriteManager.h"
#include "app/util/TimeUtil.h"
#include "platform/core/Format.h"
#include "platform/core/Random.h"

namespace {

std::string_view SuitWord(AppDefine::CardType type) {
    switch (type) {
    case AppDefine::CardType::Diamond: return "dia";
    case AppDefine::CardType::Heart: return "heart";
    case AppDefine::CardType::Clover: return "club";
    default: return "spade";
    }
}

std::string_view ColourWord(AppDefine::CardType type) {
    return type == AppDefine::CardType::Diamond || type == AppDefine::CardType::Heart ? "red" : "black";
}

// Skin type 2's picture faces: the suit alone up to 10, the court card above.
std::string CourtOrSuit(std::string_view suit, int cardNum) {
    switch (cardNum) {
    case 11: return platform::Format("card_{0}_L_J", suit);
    case 12: return platform::Format("card_{0}_L_Q", suit);
    case 13: return platform::Format("card_{0}_L_K", suit);
    default: return platform::Format("card_{0}_L", suit);
    }
}

}  // namespace

void GameUtils::GetCardSpriteNames(AppDefine::CardType cardType, int cardNum, int skinType,
                                   std::string& mainSpriteName, std::string& typeSpriteName,
                                   std::string& numSpriteName, std::string& mainBGSpriteName) {
    const std::string_view suit = SuitWord(cardType);
    const std::string_view colour = ColourWord(cardType);
    // Number sprites count from 00, so the card number is lowered by one: heart 1 gives
    // card_red_L_num00 and heart 13 gives card_red_L_num12.
    const std::string numbered = platform::Format("card_{0}_L_num{1:00}", colour, cardNum - 1);
    // The caller's strings may still hold an earlier card's names; clearing them keeps old text
    // out of the cases that set no main or background sprite.
    mainSpriteName.clear();
    mainBGSpriteName.clear();
    switch (skinType) {
    case 1: mainSpriteName = numbered; break;
    case 2: mainSpriteName = CourtOrSuit(suit, cardNum); break;
    case 3:
        // Spade 10 keeps the numbered face card_black_L_num09, while spade 11 takes
        // card_spade_L_J. The background goes by suit here but by colour in type 4.
        mainSpriteName = cardNum <= 10 ? numbered : CourtOrSuit(suit, cardNum);
        mainBGSpriteName = platform::Format("card_bg_L_{0}", suit);
        break;
    case 4:
        mainSpriteName = numbered;
        mainBGSpriteName = platform::Format("card_bg_L_{0}", colour);
        break;
    default: break;
    }
    typeSpriteName = platform::Format("card_{0}_s", suit);
    numSpriteName = platform::Format("card_{0}_num{1:00}", colour, cardNum - 1);
}

Lumo::GAME_MODE GameUtils::InGameMode2LogicGameMode(AppDefine::GameMode mode) {
    switch (mode) {
    case AppDefine::GameMode::WinningDeal: return Lumo::GAME_MODE::WINNING;
    case AppDefine::GameMode::LevelChallenge: return Lumo::GAME_MODE::LEVEL;
    case AppDefine::GameMode::DailyChallenge: return Lumo::GAME_MODE::DAILY;
    case AppDefine::GameMode::Tutorial: return Lumo::GAME_MODE::TUTORIAL;
    // Both battle modes become the one engine mode, so the result can't tell them apart.
    case AppDefine::GameMode::Battle_PVP:
    case AppDefine::GameMode::Battle_Survival: return Lumo::GAME_MODE::BATTLE;
    default: break;
    }
    Debug::LogError("Can't Match InGameMode to logic: " + AppDefine::ToString(mode));
    return Lumo::GAME_MODE::LEVEL;
}

std::string GameUtils::GetBattleUUID() {
    const auto& services = AppServices::Get();
    // The account's id is used just when the player is logged in and the data manager exists;
    // otherwise the result equals GetBattleGuestUUID().
    if (services.isLoginGPGS_AGC() && AppDataMgr::isExist()) return AppDataMgr::Instance().Data_User.UserID;
    return services.ev_uuid();
}

std::string GameUtils::GetBattleGuestUUID() { return AppServices::Get().ev_uuid(); }

std::string GameUtils::GetBattleNickName() {
    const auto& services = AppServices::Get();
    std::string nickname = services.Vexa_Nickname();
    if (!nickname.empty()) return nickname;
    const std::string id = services.ev_uuid();
    // An id ending in "9f3c" gives "User9f3c". The size test matters because size() is unsigned:
    // subtracting 4 from a shorter length would wrap round, so short ids are used whole.
    return platform::Format("User{0}", id.size() > 4 ? id.substr(id.size() - 4) : id);
}

std::string GameUtils::CreateAIName() {
    std::string name = AppServices::Get().DevMode() ? "AI_" : "USER_";
    // The index has to stay within 0..61, so this counts on the int form of Range leaving out its
    // upper bound.
    for (int i = 0; i < 4; ++i)
        name += chars[static_cast<std::size_t>(platform::Random::Range(0, static_cast<int>(chars.size())))];
    return name;
}

float GameUtils::GetAiIdleTime(int aiDiff) {
    if (!AppDataMgr::isExist()) return 0.0f;
    const auto& rows = AppDataMgr::Instance().battleConfig.Common.aiDifficult;
    if (rows.empty()) return 0.0f;
    // Starting from the first row gives an unknown difficulty a usable range; the empty check
    // above makes front() valid. When two rows share a difficulty, the earlier one wins.
    const Config::Battle::AiDifficult* chosen = &rows.front();
    for (const auto& row : rows) {
        if (row.diff != aiDiff) continue;
        chosen = &row;
        break;
    }
    return platform::Random::Range(chosen->min, chosen->max);
}

platform::DateTime GameUtils::UnixTimeStampToDateTime(int64_t unixTimeStamp) {
    return TimeUtil::ZERO().AddTicks(unixTimeStamp * platform::DateTime::TicksPerMillisecond);
}

// Grade 1 has no case of its own: it shares the default with unknown grades, so the result is
// never empty.
std::string_view GameUtils::BattleGradeSpriteName(int grade) {
    switch (grade) {
    case 2: return "icon_battle_silver";
    case 3: return "icon_battle_gold";
    case 4: return "icon_battle_platinum";
    default: return "icon_battle_bronze";
    }
}

void GameUtils::GetBattleGradeSprite(int grade, std::function<void(std::shared_ptr<const platform::render::Sprite>)> OnResult) {
    SpriteManager::Instance().GetUISprite("PopupUIAtlas", std::string(BattleGradeSpriteName(grade)), std::move(OnResult));
}

std::string GameUtils::GetLanguageCode() { return std::string(LanguageCodeOf(DeviceSystemLanguage())); }
