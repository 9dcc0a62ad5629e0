#pragma once
// The board background drawn from the selected background skin. The board is
// drawn in the world under the cards, so each layout variant (one per screen
// orientation) is a world sprite; the four lists have one entry per variant
// and the WOS theme sprite at position i lies over the WOS base at i.

#include <vector>

#include "app/tables/TableRows.h"
#include "platform/scene/Component.h"
#include "play/ScreenInterfaces.h"

namespace platform {
class SpriteRenderer;
}

class Ctr_GameUiBG : public platform::Component, public IGameUiBG {
public:
    static constexpr const char* kRetryTimer = "RefreshUi";
    static constexpr float kRetrySeconds = 0.1f;

    std::vector<platform::SpriteRenderer*> List_imgBGTile;
    std::vector<platform::SpriteRenderer*> List_imgBGPicture;
    std::vector<platform::SpriteRenderer*> List_imgBGWOS;
    std::vector<platform::SpriteRenderer*> List_imgBGWOSTheme;
    AppDefine::Table_GameBgSkinData m_nowData;

    // Redraws the background from the selected skin; waits, 0.1 s at a time,
    // until the data manager has loaded.
    void RefreshUi() override;
    platform::GameObject& ScreenObject() override { return gameObject(); }

protected:
    void Start() override { RefreshUi(); }
    void OnDisable() override { CancelInvoke(); }
};
