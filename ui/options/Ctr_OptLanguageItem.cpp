/*
 * Draws one language entry and applies that language when the entry is tapped. RefreshUi stores
 * the language in str_language, and BtnClick_Select later uses that string as the choice, so an
 * item has to be refreshed before it can be tapped. A tap goes to the localisation first, then to
 * the saved preferences, then to the marks of the sibling items and the main menu.
 */
#include "ui/options/Ctr_OptLanguageItem.h"

#include "app/define/PlayerPrefsKey.h"
#include "platform/l10n/Localization.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"
#include "platform/storage/Preferences.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "play/InGameMgr.h"
#include "ui/ScreenUtil.h"

void Ctr_OptLanguageItem::Awake() {
    if (!btn_Select) return;
    btn_Select->onClick.RemoveAllListeners();
    btn_Select->onClick.AddListener([this] { BtnClick_Select(); });
}

void Ctr_OptLanguageItem::RefreshUi(const std::string& language) {
    str_language = language;
    const platform::Localization& l10n = platform::Localization::Instance();
    if (img_country) {
        // Translated into the item's own language, not the current one.
        const std::string flag = l10n.GetTranslation("KEY_COUNTRY_FLAG", language);
        img_country->SetSprite(platform::render::SpriteLibrary::Instance().GetSprite(kFlagAtlas, flag));
    }
    if (lbl_language) {
        lbl_language->SetText(l10n.GetTranslation("KEY_LANGUAGE", language));
        lbl_language->font = language == "Russian" ? Font_Russian : Font_Default;
    }
    screens::SetActive(Obj_Selected, language == l10n.CurrentLanguage());
}

void Ctr_OptLanguageItem::BtnClick_Select() {
    // Set before the menu refresh below, so that the menu is redrawn with the new language already
    // current.
    platform::Localization::Instance().SetCurrentLanguage(str_language);
    platform::Preferences::SetString(AppDefine::PlayerPrefsKey::OptLanguage, str_language);
    platform::Preferences::Save();
    // Every mark of the list follows the choice at once, not at its next showing.
    if (platform::Transform* list = transform().parent())
        for (int i = 0; i < list->childCount(); ++i)
            if (auto* item = list->GetChild(i).gameObject().GetComponent<Ctr_OptLanguageItem>())
                screens::SetActive(item->Obj_Selected, item->str_language == str_language);
    if (InGameMgr* game = InGameMgr::Instance())
        if (game->Ui_MainMenu) game->Ui_MainMenu->RefreshUi();
}

// A new member that points into the item's own hierarchy needs a line here too, or a copy would
// keep the pointer of its template.
void Ctr_OptLanguageItem::RemapReferences(const platform::ObjectMap& map) {
    map.Remap(img_country);
    map.Remap(Obj_Selected);
    map.Remap(lbl_language);
    map.Remap(btn_Select);
}
