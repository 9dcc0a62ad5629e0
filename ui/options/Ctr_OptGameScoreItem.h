#pragma once
// One row of the local best scores: rank, score and date. Ranks 1 to 3 have
// their own background and colour; every later rank shares the fourth.

#include <memory>
#include <vector>

#include "platform/core/DateTime.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace platform {
class Image;
class LocalizedText;
class Text;
namespace render {
class Sprite;
}
}  // namespace platform

class Ctr_OptGameScoreItem : public platform::ComponentOf<Ctr_OptGameScoreItem> {
public:
    std::vector<std::shared_ptr<const platform::render::Sprite>> List_SprRankBg;  // ranks 1, 2, 3, then the rest
    platform::Image* img_rankBG = nullptr;
    platform::Text* lbl_rank = nullptr;
    platform::Text* lbl_score = nullptr;
    platform::Text* lbl_date = nullptr;
    platform::LocalizedText* LZP_date = nullptr;  // the date pattern places "DAY", "MONTH", "YEAR"
    std::vector<platform::Color> List_ColorRankText;

    void RefreshUi(int rank, int score, const platform::DateTime& date);

    void RemapReferences(const platform::ObjectMap& map) override;
};
