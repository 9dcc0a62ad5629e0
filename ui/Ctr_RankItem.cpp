#include "ui/Ctr_RankItem.h"

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "ui/Ctr_RankingUi.h"
#include "ui/ScreenUtil.h"

namespace {

platform::Color RankColor(int rank) {
    switch (rank) {
    case 1: return {255 / 255.0f, 0 / 255.0f, 61 / 255.0f, 1};
    case 2: return {255 / 255.0f, 136 / 255.0f, 0 / 255.0f, 1};
    case 3: return {254 / 255.0f, 206 / 255.0f, 0 / 255.0f, 1};
    default: return platform::Color::white();
    }
}

}  // namespace

void Ctr_RankItem::RefreshUi(AppDefine::RankingItemData& row) {
    screens::SetActive(Obj_MyRank, row.uid == AppServices::Get().Vexa_UserID());
    if (Txt_Name) {
        Txt_Name->supportRichText = false;  // another player's name is text, never markup
        Txt_Name->SetText(row.name);
    }
    rankValue = row.rank;
    if (Txt_rank) Txt_rank->SetText(std::to_string(row.rank));
    screens::SetActive(Obj_imgRank1, row.rank == 1);
    screens::SetActive(Obj_imgRank2, row.rank == 2);
    screens::SetActive(Obj_imgRank3, row.rank == 3);
    screens::SetActive(Obj_imgRankOther, row.rank > 3 || row.rank < 1);
    screens::SetActive(Txt_rank ? &Txt_rank->gameObject() : nullptr, row.rank > 3 || row.rank < 1);
    const platform::Color color = RankColor(row.rank);
    if (Txt_Name) Txt_Name->SetColor(color);
    if (Txt_value) Txt_value->SetColor(color);

    if (row.tier == 0) row.tier = 1;
    if (!RI_tier || !AppDataMgr::isExist()) return;
    const auto& tiers = AppDataMgr::Instance().TableDataList_Tier;
    if (tiers.empty()) return;
    const AppDefine::Table_TierLevelData* found = &tiers.front();
    for (const auto& tier : tiers)
        if (tier.level == row.tier) {
            found = &tier;
            break;
        }
    RI_tier->SetTexture(platform::render::SpriteLibrary::Instance().GetTexture(found->icon_path));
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
