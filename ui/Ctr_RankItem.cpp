/*
 * Fills one leaderboard row. RefreshUi writes what the three tabs share, and the score, time and
 * streak variants call it first and then add the value in their own format. The ranking panel
 * reuses rows, so the rank marks are switched on or off at every refresh.
 */
#include "ui/Ctr_RankItem.h"

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/Ctr_RankingUi.h"
#include "ui/ScreenUtil.h"

void Ctr_RankItem::RefreshUi(AppDefine::RankingItemData& row) {
    screens::SetActive(Obj_MyRank, row.uid == AppServices::Get().Vexa_UserID());
    rank_rows::SetPlainText(Txt_Name, row.name);
    rankValue = row.rank;
    if (Txt_rank) Txt_rank->SetText(std::to_string(row.rank));
    screens::SetActive(Obj_imgRank1, row.rank == 1);
    screens::SetActive(Obj_imgRank2, row.rank == 2);
    screens::SetActive(Obj_imgRank3, row.rank == 3);
    // Ranks 1 to 3 show their own mark without a number; the rest, 0 and negatives included, show
    // the plain background with the number.
    screens::SetActive(Obj_imgRankOther, row.rank > 3 || row.rank < 1);
    screens::SetActive(Txt_rank ? &Txt_rank->gameObject() : nullptr, row.rank > 3 || row.rank < 1);
    const platform::Color color = rank_rows::RankColor(row.rank);
    if (Txt_Name) Txt_Name->SetColor(color);
    if (Txt_value) Txt_value->SetColor(color);

    // Tier 0 becomes 1 in the caller's row itself, which is why the parameter is not const.
    if (row.tier == 0) row.tier = 1;
    rank_rows::ShowTierIcon(row.tier, RI_tier);
}

void Ctr_RankItem::RefreshScoreUi(AppDefine::RankingItemData& row) {
    RefreshUi(row);
    if (Txt_value) Txt_value->SetText(Ctr_RankingUi::ValueText(AppDataMgrTypes::Rank_GroupID::score, row.value));
}

void Ctr_RankItem::RefreshTimeUi(AppDefine::RankingItemData& row) {
    RefreshUi(row);
    if (Txt_value) Txt_value->SetText(Ctr_RankingUi::ValueText(AppDataMgrTypes::Rank_GroupID::time, row.value));
}

void Ctr_RankItem::RefreshStreakUi(AppDefine::RankingItemData& row) {
    RefreshUi(row);
    if (Txt_value) Txt_value->SetText(Ctr_RankingUi::ValueText(AppDataMgrTypes::Rank_GroupID::streak_win, row.value));
}
