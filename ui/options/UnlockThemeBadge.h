#pragma once
// The unlock badge of a theme cell: the ad progress "{0}/{1}" of a skin
// unlocked by ads, or the tier text of a skin unlocked by tier with its NEW
// icon, shown from the tier reached until the cell is tapped while owned.
// One class per kind (UnlockThemeCardFront, UnlockThemeCardBack,
// UnlockThemeGameBg), differing only in the row and the preferences read.

#include "platform/scene/Component.h"
#include "ui/options/ThemeKinds.h"

namespace platform {
class GameObject;
class ObjectMap;
class Text;
}  // namespace platform

// The five wired parts every badge has.
struct UnlockThemeBadgeParts {
    platform::GameObject* Obj_AdProgress = nullptr;
    platform::Text* lbl_AdProgress = nullptr;
    platform::GameObject* Obj_Tier = nullptr;
    platform::Text* lbl_Tier = nullptr;
    platform::GameObject* Obj_New = nullptr;

    // Redraws from an unlock kind, its value, the skin's ad counter and
    // whether its tier unlock was acknowledged.
    void Draw(AppDefine::ECardUnlockType unlock, int unlockValue, int adCount, bool acknowledged) const;
    void Remap(const platform::ObjectMap& map);
};

template <class Self, class Kind>
class UnlockThemeBadge : public platform::ComponentOf<Self>, public UnlockThemeBadgeParts {
public:
    typename Kind::Row m_data;

    void Set(const typename Kind::Row& row) {
        m_data = row;
        Refresh();
    }
    void Refresh() {
        const int id = Kind::Id(m_data);
        Draw(m_data.UnlockType(), m_data.UnlockValue, Kind::AdCount(id), Kind::NotiClicked(id) != 0);
    }
    void RemapReferences(const platform::ObjectMap& map) override { Remap(map); }
};

class UnlockThemeCardFront : public UnlockThemeBadge<UnlockThemeCardFront, theme_kind::Front> {};
class UnlockThemeCardBack : public UnlockThemeBadge<UnlockThemeCardBack, theme_kind::Back> {};
class UnlockThemeGameBg : public UnlockThemeBadge<UnlockThemeGameBg, theme_kind::Bg> {};
