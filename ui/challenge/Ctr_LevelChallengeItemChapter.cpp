/*
 * Fills one entry from the level table row at its index and the last cleared level, and hands a
 * tap back to the owning screen as that index. The screen must have set the back pointer, or a tap
 * only makes the click sound.
 */
#include "ui/challenge/Ctr_LevelChallengeItemChapter.h"

#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "platform/core/Log.h"
#include "platform/l10n/Localization.h"
#include "platform/ui/LocalizedText.h"
#include "platform/ui/Text.h"
#include "ui/ScreenUtil.h"
#include "ui/challenge/Ctr_LevelChallengeUi.h"

void Ctr_LevelChallengeItemChapter::RefreshUi(int idx, bool selected) {
    ChapterIdx = idx;
    screens::SetActive(Obj_PanSelected, selected);
    const auto& rows = AppDataMgr::Instance().TableDataList_Level;
    // An index outside the table leaves the earlier name, colours and count in place; ChapterIdx
    // and the frame have already changed by then.
    if (idx < 0 || static_cast<size_t>(idx) >= rows.size()) {
        LUMO_LOG_ERROR("None Chapter TableData index = " + std::to_string(idx));
        return;
    }
    const AppDefine::Table_LevelData& row = rows[static_cast<size_t>(idx)];
    const platform::Color color = selected ? ColorText_Selected : ColorText_UnSelect;
    if (lbl_Chapter) lbl_Chapter->SetColor(color);
    if (lbl_Collect) lbl_Collect->SetColor(color);
    if (LZP_Chapter)
        LZP_Chapter->SetParameter("CHAPTER_NAME", platform::Localization::Instance().GetTranslation(row.name));
    const int lastClear = AppDataMgr::Instance().Data_User.LastClearLevel.Number();
    if (lbl_Collect) lbl_Collect->SetText(Ctr_LevelChallengeUi::CollectText(row, lastClear));
}

void Ctr_LevelChallengeItemChapter::BtnClick_Level() {
    AudioMgr::Instance().PlayClickSFX();
    if (CtrLevelChallengeUi) CtrLevelChallengeUi->ChangeSelectChapter(ChapterIdx);
}
