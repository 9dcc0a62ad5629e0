/*
 * Draws the board background for the skin the user has selected. RefreshUi waits on a retry timer
 * until the data is loaded, looks up the skin's table row, keeps a copy in m_nowData and then
 * shows the renderers of the row's type while hiding those of the other two. OnDisable cancels a
 * pending retry.
 */
#include "ui/Ctr_GameUiBG.h"

#include "app/data/AppDataMgr.h"
#include "app/define/NameTables.h"
#include "platform/core/Log.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/SpriteRenderer.h"
#include "ui/HtmlColor.h"

namespace {

using Renderers = std::vector<platform::SpriteRenderer*>;

void ShowAll(const Renderers& list, bool show) {
    for (auto* renderer : list)
        if (renderer) renderer->gameObject().SetActive(show);
}

// The sprite is set before the object is switched on, so a variant does not appear with the
// picture of the previous skin.
void ShowWithSprite(const Renderers& list, const std::shared_ptr<const platform::render::Sprite>& sprite) {
    for (auto* renderer : list) {
        if (!renderer) continue;
        renderer->SetSprite(sprite);
        renderer->gameObject().SetActive(true);
    }
}

}  // namespace

void Ctr_GameUiBG::RefreshUi() {
    AppDataMgr& data = AppDataMgr::Instance();
    if (!data.LoadedData) {
        Invoke(kRetryTimer, [this] { RefreshUi(); }, kRetrySeconds);
        return;
    }
    const AppDefine::Table_GameBgSkinData* row = nullptr;
    for (const auto& candidate : data.TableDataList_GameBgSkin) {
        if (candidate.game_bg_skin_id == data.Data_User.Selected_GameBgSkin) {
            row = &candidate;
            break;
        }
    }
    // An id without a table row leaves both m_nowData and the background on screen as they were.
    if (!row) {
        LUMO_LOG_ERROR("Ctr_GameUiBG Data Null!!");
        return;
    }
    m_nowData = *row;
    auto sprite = platform::render::SpriteLibrary::Instance().GetTextureSprite(m_nowData.bg_skin_path);
    const std::string& kind = m_nowData.game_bg_skin_type;
    // A type that matches none of the three names changes no renderer.
    if (kind == AppDefine::GameBgTypeName::Tiling) {
        ShowWithSprite(List_imgBGTile, sprite);
        ShowAll(List_imgBGPicture, false);
        ShowAll(List_imgBGWOS, false);
    } else if (kind == AppDefine::GameBgTypeName::Picture) {
        ShowAll(List_imgBGTile, false);
        ShowAll(List_imgBGWOS, false);
        ShowWithSprite(List_imgBGPicture, sprite);
    } else if (kind == AppDefine::GameBgTypeName::WOS) {
        // An arrow colour that does not parse falls back to white.
        const platform::Color tint = ParseHtmlColor(m_nowData.arrow_color).value_or(platform::Color::white());
        for (size_t i = 0; i < List_imgBGWOS.size(); ++i) {
            platform::SpriteRenderer* base = List_imgBGWOS[i];
            if (!base) continue;
            base->SetColor(tint);
            // The theme list may be shorter than the base list; a base without a partner is still
            // tinted and shown.
            if (i < List_imgBGWOSTheme.size() && List_imgBGWOSTheme[i]) List_imgBGWOSTheme[i]->SetSprite(sprite);
            base->gameObject().SetActive(true);
        }
        ShowAll(List_imgBGPicture, false);
        ShowAll(List_imgBGTile, false);
    }
}
