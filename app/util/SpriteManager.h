#pragma once
// User-interface sprites by atlas name and sprite name. Each atlas is loaded
// once, from the resource "Atlas/UI/<atlas name>", and kept for the rest of
// the run; an atlas that cannot be loaded is not kept, so the next call tries
// again. The answer is given at once, before GetUISprite returns.
//
// The sprite store itself belongs to the renderer; the program's start-up
// installs the loader (UseSpriteLibrary) that turns a resource path into an
// atlas of the renderer's sprite library.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/Component.h"

namespace platform::render {
struct Sprite;
}

// A loaded atlas: its sprites by name.
class UiSpriteAtlas {
public:
    virtual ~UiSpriteAtlas() = default;
    // Null when the atlas has no sprite of that name.
    virtual std::shared_ptr<const platform::render::Sprite> GetSprite(std::string_view spriteName) const = 0;
};

class SpriteManager : public platform::Component {
public:
    using SpriteCallback = std::function<void(std::shared_ptr<const platform::render::Sprite>)>;
    // Null when there is no such resource.
    using AtlasLoader = std::function<std::shared_ptr<const UiSpriteAtlas>(const std::string& resourcePath)>;

    ~SpriteManager() override;
    // The instance; made on first use on a new kept object named "SpriteManager".
    static SpriteManager& Instance();
    static bool isExist();
    static void SetAtlasLoader(AtlasLoader loader);
    // The loader that serves the atlases of the renderer's sprite library.
    static void UseSpriteLibrary();

    void GetUISprite(const std::string& atlasName, const std::string& spriteName, const SpriteCallback& OnResult);
    std::size_t cachedAtlasCount() const { return dicAtals.size(); }

protected:
    void Awake() override;

private:
    static SpriteManager* _instance;
    static AtlasLoader& Loader();
    std::map<std::string, std::shared_ptr<const UiSpriteAtlas>, std::less<>> dicAtals;
};
