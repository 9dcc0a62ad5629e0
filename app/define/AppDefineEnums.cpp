#include "app/define/AppDefineEnums.h"

namespace AppDefine {

std::string ToString(CardType type) {
    switch (type) {
        case CardType::UNKNOWN: return "UNKNOWN";
        case CardType::Spade: return "Spade";
        case CardType::Diamond: return "Diamond";
        case CardType::Heart: return "Heart";
        case CardType::Clover: return "Clover";
        case CardType::Wild: return "Wild";
    }
    return std::to_string(static_cast<int32_t>(type));
}

}  // namespace AppDefine
