#pragma once
// One game of the other-games page: picture, icon, name and its store links.
// Its button opens the iPhone link on iPhone and the Android link elsewhere
// (only https or a store address). The ads badge shows only on iPhone.

#include <string>

#include "app/data/CatalogueData.h"
#include "platform/scene/Component.h"

namespace platform {
class Button;
class GameObject;
class Image;
class Text;
}  // namespace platform

class Ctr_OtherGamePageItem : public platform::ComponentOf<Ctr_OtherGamePageItem> {
public:
    enum class DevicePlatform { Other, Android, IPhone };

    Ctr_OtherGamePageItem() = default;

    // The platform the game runs on (a desktop build is Other; tests set it).
    static DevicePlatform RunningPlatform();
    static void SetRunningPlatform(DevicePlatform devicePlatform);

    void BtnClick_GameDown();
    // Copies picture, icon and title from the data and keeps it; links stay.
    void RefreshUi(const AppDefine::OtherGameData& _info);

    platform::Image* rimg_game = nullptr;
    platform::Image* rimg_icon = nullptr;
    platform::Text* lbl_name = nullptr;
    AppDefine::OtherGameData data_info;
    std::string AOS_URL;
    std::string iOS_URL;
    platform::GameObject* ADS_Badge = nullptr;  // the ads badge object
    // The download button; the item wires it to itself when it starts or is
    // filled (a copy of the template to the copy, not to the template).
    platform::Button* btn_Down = nullptr;

protected:
    void Start() override;
    // A copy of the item template points at its own images and texts.
    void RemapReferences(const platform::ObjectMap& map) override;

private:
    void WireButton();
};
