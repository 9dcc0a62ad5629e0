#pragma once
// One stage layout of a stage-list asset: its slots, an optional predefined
// stock and the known seeds with their win rates, grouped by difficulty.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Enums.h"
#include "engine/data/DataSlotInfo.h"

namespace Lumo::Data {

// One predefined stock card. Dealing matches its rank only; the suit is kept
// with the layout.
struct CARD {
    CARD_KIND kind = CARD_KIND::SPADE;
    int32_t no = 1;
};

// One known seed of a layout.
struct SeedInfo {
    int32_t m_seed = 0;
    int32_t m_win_rate = 0;  // percent
};

struct DataStageInfo {
    int32_t m_stage = 0;                 // stage number, the deal document's "MapID"
    std::string m_stage_name;
    std::string m_bg;                    // kept with the layout; dealing ignores it
    int32_t m_deck_count = 1;            // 52-card decks
    int32_t m_hand_count = 24;           // stock cards
    std::vector<SeedInfo> m_seeds;       // for difficulties outside 1..6
    std::vector<SeedInfo> m_seeds_1;
    std::vector<SeedInfo> m_seeds_2;
    std::vector<SeedInfo> m_seeds_3;
    std::vector<SeedInfo> m_seeds_4;
    std::vector<SeedInfo> m_seeds_5;
    std::vector<SeedInfo> m_seeds_6;
    int32_t m_clear = 0;                 // kept with the layout; dealing ignores these three
    bool m_lock = false;
    bool m_commingsoon = false;
    std::vector<DataSlotInfo> m_listSlot;  // in filling and reporting order
    std::vector<CARD> m_listHand;          // empty for a random stock

    // m_stage_name, or "Stage {0}" with m_stage when it is empty.
    std::string stage_name() const;
    // An empty text stores "Stage {0}" with m_stage.
    void set_stage_name(std::string_view name);

    // True when the general list m_seeds holds the seed.
    bool Find(int32_t seed) const;
    void SeedClear();

    // m_seeds_1 .. m_seeds_6 for 1..6; nullptr for any other difficulty.
    const std::vector<SeedInfo>* DifficultSeeds(int32_t difficult) const;

    // A seed for a battle stage, drawn with the general random source from the
    // difficulty's list (m_seeds_6 for values outside 1..6), else from
    // m_seeds_1; 0 (the deal then makes a seed) when both are empty.
    int32_t GetRandomSeedByDifficult(int32_t difficult) const;
};

}  // namespace Lumo::Data
