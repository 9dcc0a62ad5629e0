#pragma once
// What differs between the three unlockable theme kinds (card fronts, card
// backs, backgrounds): their table and id column, the owned list, the ad
// counter and acknowledgement preferences, the gift preference, the
// analytics item type and the ad counter of the data manager. The cells, the
// badges and the panel's collect step are written once over these.

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/data/AppDataMgr.h"
#include "app/tables/TableRows.h"

namespace theme_kind {

struct Front {
    using Row = AppDefine::Table_CardFrontSkinData;
    static constexpr std::string_view kItemType = "theme_card_front";
    static constexpr AppDataMgr::RvAdType kAdType = AppDataMgr::RvAdType::AdCardFrontSkin;
    static int32_t Id(const Row& row) { return row.card_front_skin_id; }
    static const std::vector<Row>& Table();
    static std::vector<int32_t>& Owned();
    static std::string_view GiftKey();
    static int AdCount(int id);
    static void SetAdCount(int id, int count);
    static int NotiClicked(int id);
};

struct Back {
    using Row = AppDefine::Table_CardBackSkinData;
    static constexpr std::string_view kItemType = "theme_card_back";
    static constexpr AppDataMgr::RvAdType kAdType = AppDataMgr::RvAdType::AdCardBackSkin;
    static int32_t Id(const Row& row) { return row.card_back_skin_id; }
    static const std::vector<Row>& Table();
    static std::vector<int32_t>& Owned();
    static std::string_view GiftKey();
    static int AdCount(int id);
    static void SetAdCount(int id, int count);
    static int NotiClicked(int id);
};

struct Bg {
    using Row = AppDefine::Table_GameBgSkinData;
    static constexpr std::string_view kItemType = "theme_card_background";
    static constexpr AppDataMgr::RvAdType kAdType = AppDataMgr::RvAdType::AdGameBg;
    static int32_t Id(const Row& row) { return row.game_bg_skin_id; }
    static const std::vector<Row>& Table();
    static std::vector<int32_t>& Owned();
    static std::string_view GiftKey();
    static int AdCount(int id);
    static void SetAdCount(int id, int count);
    static int NotiClicked(int id);
};

// The first row of the kind's table with that id; null when there is none.
template <class Kind>
const typename Kind::Row* FindRow(int id) {
    for (const auto& row : Kind::Table())
        if (Kind::Id(row) == id) return &row;
    return nullptr;
}

template <class Kind>
bool IsOwned(int id) {
    for (int32_t owned : Kind::Owned())
        if (owned == id) return true;
    return false;
}

template <class Kind>
void AddOwned(int id) {
    if (!IsOwned<Kind>(id)) Kind::Owned().push_back(id);
}

}  // namespace theme_kind
