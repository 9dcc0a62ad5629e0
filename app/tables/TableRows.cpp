/*
 * Maps a row's unlock number to its enum; 0, negative and unknown numbers give None.
 */
#include "app/tables/TableRows.h"

namespace AppDefine {

ECardUnlockType UnlockTypeOf(int32_t unlock_type) {
    switch (unlock_type) {
        case 1: return ECardUnlockType::WatchAD;
        case 2: return ECardUnlockType::Tier;
        default: return ECardUnlockType::None;
    }
}

}  // namespace AppDefine
