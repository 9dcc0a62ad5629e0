/*
 * Copies ranking entries into the widgets of the board rows and the podium places. Each row type
 * marks the player's own entry by comparing uids and leaves the look of the rank to the shared
 * battle_results::RefreshRankUI. Rows are refilled for new entries, so a refresh has to set the on
 * and off states both ways. Most text parts are optional and are skipped when null.
 */
#include "ui/battle/Ctr_BattleRankItems.h"

#include "app/data/AppDataMgr.h"
#include "app/util/GameUtils.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/RankRow.h"
#include "ui/ScreenUtil.h"
#include "ui/battle/BattleResultCommon.h"

using rank_rows::SetPlainText;

// ---- weekly ----

void Ctr_BattleWeeklyRankItem::RefreshUi(AppDefine::RankingItemData& row) {
    AppDataMgr& data = AppDataMgr::Instance();
    screens::SetActive(Obj_MyRank, row.uid == GameUtils::GetBattleUUID());
    SetPlainText(Txt_Name, row.name);
    if (Txt_value) Txt_value->SetText(std::to_string(row.value));
    RefreshRankUI(row.rank);
    // The reward follows from the rank, while the grade below follows from the points.
    if (Txt_reward) Txt_reward->SetText(std::to_string(data.GetBattleHonorPoint(row.rank)));
    const int grade = data.GetBattleGrade(row.value);
    // Grades count from 1: grade 3 lights the badge at index 2 and switches the others off, and
    // grade 0 lights none.
    for (size_t i = 0; i < listGrades.size(); ++i) screens::SetActive(listGrades[i], static_cast<int>(i) == grade - 1);
}

void Ctr_BattleWeeklyRankItem::RefreshRankUI(int rank) {
    battle_results::RefreshRankUI(rank, *this);
}

// ---- honour ----

void Ctr_BattleHonorRankItem::RefreshUi(AppDefine::RankingItemData& row) {
    screens::SetActive(Obj_MyRank, row.uid == GameUtils::GetBattleUUID());
    SetPlainText(Txt_Name, row.name);
    RefreshRankUI(row.rank);
    if (Txt_value) Txt_value->SetText(std::to_string(row.value));
    // The entry is passed by reference, so the raised tier stays in the caller's ranking data as
    // well.
    if (row.tier == 0) row.tier = 1;
    rank_rows::ShowTierIcon(row.tier, RI_tier);
}

void Ctr_BattleHonorRankItem::RefreshRankUI(int rank) {
    battle_results::RefreshRankUI(rank, *this);
}

// ---- previous week ----

void Ctr_BattlePrevWeeklyRankItem::RefreshUi(AppDefine::RankingItemData& row) {
    screens::SetActive(Obj_MyRank, row.uid == GameUtils::GetBattleUUID());
    SetPlainText(Txt_Name, row.name);
    if (Txt_value) Txt_value->SetText(std::to_string(row.value));
    RefreshRankUI(row.rank);
    if (Txt_reward) Txt_reward->SetText(std::to_string(AppDataMgr::Instance().GetBattleHonorPoint(row.rank)));
    if (row.tier == 0) row.tier = 1;
    rank_rows::ShowTierIcon(row.tier, RI_tier);
}

void Ctr_BattlePrevWeeklyRankItem::RefreshRankUI(int rank) {
    battle_results::RefreshRankUI(rank, *this);
}

// ---- podium ----

void Ctr_BattleSeasonResultTop3::RefreshUI(AppDefine::RankingItemData& rankData) {
    // Unlike the board rows, a podium place passes the tier on as it is, without raising 0 to 1.
    rank_rows::ShowTierIcon(rankData.tier, rawTier);
    SetPlainText(txtName, rankData.name);
    if (txtScore) txtScore->SetText(std::to_string(rankData.value));
}

void Ctr_BattleSeasonResultTop3::Clear() {
    // An empty place hides the icon's whole object but keeps its text objects active with empty
    // strings.
    if (rawTier) rawTier->gameObject().SetActive(false);
    if (txtName) txtName->SetText("");
    if (txtScore) txtScore->SetText("");
}
