#pragma once
// One language of the language list: its flag, its name written in that
// language, and the mark on the current language. A tap switches to it.

#include <string>

#include "platform/scene/Component.h"

namespace platform {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace platform

class Ctr_OptLanguageItem : public platform::ComponentOf<Ctr_OptLanguageItem> {
public:
    // The atlas of the flags the term "KEY_COUNTRY_FLAG" names per language.
    static constexpr const char* kFlagAtlas = "Atlas/UI/OptionUIAtlas";

    platform::Image* img_country = nullptr;
    platform::GameObject* Obj_Selected = nullptr;
    platform::Text* lbl_language = nullptr;
    platform::Button* btn_Select = nullptr;  // the item's face; a tap selects its language
    // Font families of the name: Russian has its own, every other language
    // the default one (whose text layout falls back to the CJK face by itself).
    std::string Font_Default = "DejaVu Sans";
    std::string Font_Russian = "DejaVu Sans";
    std::string str_language;

    void RefreshUi(const std::string& language);
    void BtnClick_Select();

    void RemapReferences(const platform::ObjectMap& map) override;

protected:
    // A copy's button still calls its template: each item wires its own.
    void Awake() override;
};
