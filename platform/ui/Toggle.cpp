/*
 * Keeps an on/off value, mirrors it in a graphic's fade alpha and settles changes with a group.
 * Clicks and both public setters end in Set, which may be refused by the group, then stores the
 * value, has the group turn the others off and raises the event. Group membership follows enabling
 * and disabling.
 */
#include "platform/ui/Toggle.h"

#include <algorithm>

#include "platform/scene/GameObject.h"
#include "platform/scene/ObjectMap.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/ToggleGroup.h"

namespace platform {

Toggle::Toggle(const Toggle& other)
    : Selectable(other),
      graphic(other.graphic),
      isOn_(other.isOn_),
      group_(other.group_),
      groupAlive_(other.groupAlive_) {}

void Toggle::RemapReferences(const ObjectMap& map) {
    Selectable::RemapReferences(map);
    map.Remap(graphic);
    // Pointer and token change together, since group() judges the pointer by the token alone.
    if (ToggleGroup* g = group()) {
        group_ = map.Map(g);
        groupAlive_ = group_->gameObject().AliveToken();
    }
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group()) g->RegisterToggle(*this);
    ShowGraphic();
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group()) g->UnregisterToggle(*this);
    Selectable::OnDisable();
}

void Toggle::SetGroup(ToggleGroup* group) {
    if (this->group() == group) return;
    if (ToggleGroup* old = this->group()) old->UnregisterToggle(*this);
    group_ = group;
    groupAlive_ = group ? group->gameObject().AliveToken() : std::weak_ptr<const bool>{};
    if (group && isActiveAndEnabled()) {
        group->RegisterToggle(*this);
        // A toggle that joins while on wins: the others go off.
        if (isOn_) group->NotifyToggleOn(*this);
    }
}

void Toggle::Set(bool on, bool sendCallback) {
    if (isOn_ == on) return;
    ToggleGroup* g = group();
    const bool grouped = g && g->isActiveAndEnabled() && isActiveAndEnabled();
    // The last toggle on in a group that forbids it stays on, and nothing changed.
    if (!on && grouped && !g->allowSwitchOff && !g->AnyOtherTogglesOn(*this)) return;
    // Stored before the group is told. The old toggle's own Set(false) asks AnyOtherTogglesOn,
    // finds this one on and may therefore go off; stored later, that request would be refused and
    // both would be on.
    isOn_ = on;
    if (on && grouped) g->NotifyToggleOn(*this, sendCallback);
    ShowGraphic();
    if (sendCallback) onValueChanged.Invoke(isOn_);
}

void Toggle::ShowGraphic() {
    if (graphic) graphic->SetFadeAlpha(isOn_ ? 1.0f : 0.0f);
}

void Toggle::OnPointerClick(PointerEventData& data) {
    if (data.button != PointerEventData::InputButton::Left) return;
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    SetIsOn(!isOn_);
}

}  // namespace platform
