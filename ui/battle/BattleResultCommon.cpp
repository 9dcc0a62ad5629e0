#include "ui/battle/BattleResultCommon.h"

#include "app/audio/AudioMgr.h"
#include "app/data/AppDataMgr.h"
#include "app/ui/CheckNetworkPopup.h"
#include "app/ui/CommonUi.h"
#include "platform/l10n/Localization.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "play/InGameMgr.h"

namespace battle_results {

std::string Tr(const std::string& term) { return platform::Localization::Instance().GetTranslation(term); }

void PlaySfx(const std::string& key) {
    if (AudioMgr* audio = AudioMgr::InstanceOrNull()) audio->PlaySFX_Key(key, false);
}

void ShowNoNetwork(std::function<void()> onClose) {
    InGameMgr* game = InGameMgr::Instance();
    if (game && game->UI_CheckNetworkPopup) {
        if (auto* popup = game->UI_CheckNetworkPopup->GetComponent<CheckNetworkPopup>()) {
            popup->Show(std::move(onClose));
            return;
        }
    }
    CommonUi* ui = CommonUi::Instance();
    if (!ui) {
        if (onClose) onClose();
        return;
    }
    auto close = [onClose] {
        if (onClose) onClose();
    };
    ui->ShowMsgTextPopup("KEY_COMMON_ATTENTION", "KEY_COMMON_DISCONNECT", CommonUi::MsgButtonType::OK, close, close,
                         close);
}

platform::Color RankColor(int rank) {
    switch (rank) {
    case 1: return {255 / 255.0f, 0 / 255.0f, 61 / 255.0f, 1};
    case 2: return {255 / 255.0f, 136 / 255.0f, 0 / 255.0f, 1};
    case 3: return {254 / 255.0f, 206 / 255.0f, 0 / 255.0f, 1};
    default: return platform::Color::white();
    }
}

void RefreshRankUI(int rank, platform::GameObject* img1, platform::GameObject* img2, platform::GameObject* img3,
                   platform::GameObject* imgOther, platform::Text* txtRank, platform::Text* txtName,
                   platform::Text* txtValue) {
    if (img1) img1->SetActive(rank == 1);
    if (img2) img2->SetActive(rank == 2);
    if (img3) img3->SetActive(rank == 3);
    if (imgOther) imgOther->SetActive(rank > 3);
    if (txtRank) txtRank->SetText(std::to_string(rank));
    const platform::Color color = RankColor(rank);
    if (txtName) txtName->SetColor(color);
    if (txtValue) txtValue->SetColor(color);
}

void ShowTierIcon(int tier, platform::Image* image) {
    if (!image || !AppDataMgr::isExist()) return;
    const auto& tiers = AppDataMgr::Instance().TableDataList_Tier;
    if (tiers.empty()) return;
    if (tier == 0) tier = 1;
    const AppDefine::Table_TierLevelData* found = &tiers.front();
    for (const auto& row : tiers)
        if (row.level == tier) {
            found = &row;
            break;
        }
    image->SetTexture(platform::render::SpriteLibrary::Instance().GetTexture(found->icon_path));
    image->gameObject().SetActive(true);
}

void SetPlainText(platform::Text* text, const std::string& value) {
    if (!text) return;
    text->supportRichText = false;
    text->SetText(value);
}

}  // namespace battle_results
