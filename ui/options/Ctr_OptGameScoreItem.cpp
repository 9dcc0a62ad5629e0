/*
 * Fills one score row from its arguments. The rank picks a style index that the background and the
 * text colours share, and the texts follow. Widgets that are not set and styles beyond the end of
 * a list are skipped, so a partly wired row still shows the rest.
 */
#include "ui/options/Ctr_OptGameScoreItem.h"

#include <string>

#include "platform/core/Format.h"
#include "platform/scene/Object.h"
#include "platform/ui/Image.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Text.h"

void Ctr_OptGameScoreItem::RefreshUi(int rank, int score, const platform::DateTime& date) {
    // Ranks 1, 2 and 3 give 0, 1 and 2. Any other rank gives 3, zero and negatives included, so a
    // negative number never reaches the cast.
    const size_t style = rank >= 1 && rank <= 3 ? static_cast<size_t>(rank - 1) : 3;
    if (img_rankBG && style < List_SprRankBg.size()) img_rankBG->SetSprite(List_SprRankBg[style]);
    if (style < List_ColorRankText.size()) {
        const platform::Color color = List_ColorRankText[style];
        if (lbl_score) lbl_score->SetColor(color);
        if (lbl_date) lbl_date->SetColor(color);
    }
    if (lbl_rank) lbl_rank->SetText(std::to_string(rank));
    if (lbl_score) lbl_score->SetText(platform::Format("{0:#,##0}", score));
    if (LZP_date)
        LZP_date->SetParameters({{"DAY", std::to_string(date.Day())},
                                 {"MONTH", std::to_string(date.Month())},
                                 {"YEAR", std::to_string(date.Year())}});
}

void Ctr_OptGameScoreItem::RemapReferences(const platform::ObjectMap& map) {
    // A pointer field added to the class needs its own line here; the sprite and colour lists are
    // not remapped.
    map.Remap(img_rankBG);
    map.Remap(lbl_rank);
    map.Remap(lbl_score);
    map.Remap(lbl_date);
    map.Remap(LZP_date);
}
