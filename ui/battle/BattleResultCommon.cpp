/*
 * Looks up translations, plays sounds, reports a lost connection and dresses rank rows for battle
 * screens, doing without a missing sound manager, popup or row widget.
 */
#include "ui/battle/BattleResultCommon.h"

#include "app/audio/AudioMgr.h"
#include "app/ui/CheckNetworkPopup.h"
#include "app/ui/CommonUi.h"
#include "platform/l10n/Localization.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Text.h"
#include "play/InGameMgr.h"
#include "ui/RankRow.h"

namespace battle_results {

std::string Tr(const std::string& term) { return platform::Localization::Instance().GetTranslation(term); }

void PlaySfx(const std::string& key) {
    if (AudioMgr* audio = AudioMgr::InstanceOrNull()) audio->PlaySFX_Key(key, false);
}

void ShowNoNetwork(std::function<void()> onClose) {
    InGameMgr* game = InGameMgr::Instance();
    if (game && game->UI_CheckNetworkPopup) {
        if (auto* popup = game->UI_CheckNetworkPopup->GetComponent<CheckNetworkPopup>()) {
            // The callback is moved only here, where the function returns, so the fallback below
            // still has it.
            popup->Show(std::move(onClose));
            return;
        }
    }
    CommonUi* ui = CommonUi::Instance();
    if (!ui) {
        // With nothing to show, the callback runs at once, so a caller waiting for the close still
        // goes on.
        if (onClose) onClose();
        return;
    }
    auto close = [onClose] {
        if (onClose) onClose();
    };
    // All three callbacks are the same, so the caller hears of the close whichever one the box
    // runs.
    ui->ShowMsgTextPopup("KEY_COMMON_ATTENTION", "KEY_COMMON_DISCONNECT", CommonUi::MsgButtonType::OK, close, close,
                         close);
}

void RefreshRankUI(int rank, RankRowParts& row) {
    if (row.Obj_imgRank1) row.Obj_imgRank1->SetActive(rank == 1);
    if (row.Obj_imgRank2) row.Obj_imgRank2->SetActive(rank == 2);
    if (row.Obj_imgRank3) row.Obj_imgRank3->SetActive(rank == 3);
    // Rank 0 lights none of the four, yet the number and the colours are still written.
    if (row.Obj_imgRankOther) row.Obj_imgRankOther->SetActive(rank > 3);
    if (row.Txt_rank) row.Txt_rank->SetText(std::to_string(rank));
    const platform::Color color = rank_rows::RankColor(rank);
    if (row.Txt_Name) row.Txt_Name->SetColor(color);
    if (row.Txt_value) row.Txt_value->SetColor(color);
}

}  // namespace battle_results
