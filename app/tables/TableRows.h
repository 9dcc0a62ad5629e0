#pragma once
// The rows of the data tables shipped under "TableData/". The field names are
// the JSON keys; a key a row lacks leaves the value given here.

#include <cstdint>
#include <string>

#include "app/define/AppDefineEnums.h"
#include "app/records/Record.h"

namespace AppDefine {

// unlock_type 1 is by ads, 2 by tier, anything else none.
ECardUnlockType UnlockTypeOf(int32_t unlock_type);

// One chapter of the level challenge.
struct Table_LevelData {
    int32_t chapter_id = 0;
    std::string name = "0";   // the chapter's title, a localisation term
    int32_t begin_level = 0;  // first and last level of the chapter
    int32_t end_level = 0;

    LUMO_RECORD(Table_LevelData, "AppDefine.Table_LevelData", chapter_id, name, begin_level, end_level)
};

// One card face of the classic card art.
struct Table_CardData {
    int32_t card_id = 0;
    std::string card_type = "0";    // a CardTypeName, e.g. "Spade"
    std::string card_number = "0";  // "Num_1" ... "Num_13"
    std::string main_icon_name = "0";
    std::string type_icon_name = "0";
    std::string number_icon_name = "0";
    std::string bg_skin_name = "0";

    LUMO_RECORD(Table_CardData, "AppDefine.Table_CardData", card_id, card_type, card_number, main_icon_name,
                type_icon_name, number_icon_name, bg_skin_name)
};

struct Table_CardFrontSkinData {
    int32_t card_front_skin_id = 0;
    int32_t price_type = 0;  // an E_SkinPriceType number
    std::string atlas_path;
    int32_t thumbnail_card_id = 0;
    int32_t skin_type = 1;   // face layout 1..4, which decides the sprite names
    int32_t order = 0;       // position in the lists
    int32_t unlock_type = 0;
    int32_t UnlockValue = 0; // ads to watch or tier to reach

    ECardUnlockType UnlockType() const { return UnlockTypeOf(unlock_type); }

    LUMO_RECORD(Table_CardFrontSkinData, "AppDefine.Table_CardFrontSkinData", card_front_skin_id, price_type,
                atlas_path, thumbnail_card_id, skin_type, order, unlock_type, UnlockValue)
};

struct Table_CardBackSkinData {
    int32_t card_back_skin_id = 0;
    int32_t price_type = 0;
    std::string atlas_path;
    std::string skin_name;     // sprite of the back
    std::string skin_bg_name;  // sprite behind it
    int32_t order = 0;
    int32_t unlock_type = 0;
    int32_t UnlockValue = 0;

    ECardUnlockType UnlockType() const { return UnlockTypeOf(unlock_type); }

    LUMO_RECORD(Table_CardBackSkinData, "AppDefine.Table_CardBackSkinData", card_back_skin_id, price_type, atlas_path,
                skin_name, skin_bg_name, order, unlock_type, UnlockValue)
};

// One card animation of the theme shop; timings in seconds.
struct Table_CardAnimationData {
    int32_t card_animation_id = 0;
    std::string game_type = "game";  // a GameTypeName
    int32_t price_type = 0;
    int32_t bundle_count = 0;
    float ani_delay = 0;
    float fade_start_time = 0;
    float fade_time = 0;
    float finish_time = 0;
    std::string atlas_path;
    std::string thumbnail_name;
    std::string card_animation_path;

    LUMO_RECORD(Table_CardAnimationData, "AppDefine.Table_CardAnimationData", card_animation_id, game_type, price_type,
                bundle_count, ani_delay, fade_start_time, fade_time, finish_time, atlas_path, thumbnail_name,
                card_animation_path)
};

// One background.
struct Table_GameBgSkinData {
    int32_t game_bg_skin_id = 0;
    std::string game_bg_skin_type = "None";  // a GameBgTypeName: "Tiling", "Picture" or "WOS"
    int32_t price_type = 0;
    int32_t price = 0;
    std::string atlas_path;
    std::string thumbnail_name;
    std::string bg_skin_path;
    std::string topbar_skin_path;
    std::string top_bg_color;  // colours as text
    std::string arrow_color;
    int32_t unlock_type = 0;
    int32_t UnlockValue = 0;

    ECardUnlockType UnlockType() const { return UnlockTypeOf(unlock_type); }

    LUMO_RECORD(Table_GameBgSkinData, "AppDefine.Table_GameBgSkinData", game_bg_skin_id, game_bg_skin_type, price_type,
                price, atlas_path, thumbnail_name, bg_skin_path, topbar_skin_path, top_bg_color, arrow_color,
                unlock_type, UnlockValue)
};

// One tier; the table is in ascending absolute_max_exp.
struct Table_TierLevelData {
    int32_t level = 0;             // tier number
    std::string name = "None";     // localisation term of the tier's name, one placeholder
    int32_t sub_level = 0;         // the number for that placeholder
    int32_t absolute_max_exp = 0;  // experience at which the player leaves this tier
    std::string icon_path;

    LUMO_RECORD(Table_TierLevelData, "AppDefine.Table_TierLevelData", level, name, sub_level, absolute_max_exp,
                icon_path)
};

// One month of the daily-challenge calendar.
struct Table_DailyChallengeData {
    int32_t daily_id = 0;
    int32_t month_time = 0;  // the month, 1..12, the row serves
    std::string bg_path;     // background picture of that month

    LUMO_RECORD(Table_DailyChallengeData, "AppDefine.Table_DailyChallengeData", daily_id, month_time, bg_path)
};

}  // namespace AppDefine
