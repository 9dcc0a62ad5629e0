/*
 * Finds a sprite by looking in the map of kept atlases, asking the installed loader on a miss, and
 * handing the sprite or null to the callback. The loader is static and apart from the instance, so
 * it can be installed before the manager's object exists.
 */
#include "app/util/SpriteManager.h"

#include "platform/render/Sprite.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

namespace {

// An atlas of the renderer's sprite library as the sprite manager serves it.
class LibraryAtlas : public UiSpriteAtlas {
public:
    // The atlas must not be null, since GetSprite uses it unchecked; UseSpriteLibrary tests it
    // before building this wrapper.
    explicit LibraryAtlas(std::shared_ptr<const platform::render::SpriteAtlas> atlas) : atlas_(std::move(atlas)) {}
    std::shared_ptr<const platform::render::Sprite> GetSprite(std::string_view spriteName) const override {
        return atlas_->Find(spriteName);
    }

private:
    std::shared_ptr<const platform::render::SpriteAtlas> atlas_;
};

}  // namespace

SpriteManager* SpriteManager::_instance = nullptr;

SpriteManager::~SpriteManager() {
    // The test keeps a second instance's destruction from clearing a pointer that belongs to
    // another.
    if (_instance == this) _instance = nullptr;
}

SpriteManager& SpriteManager::Instance() {
    if (_instance == nullptr) {
        auto& object = platform::CreateGameObject("SpriteManager");
        // Awake has to run before the return below, as it alone sets _instance.
        object.AddComponent<SpriteManager>();
        platform::DontDestroyOnLoad(object);
    }
    return *_instance;
}

bool SpriteManager::isExist() { return _instance != nullptr; }

void SpriteManager::Awake() { _instance = this; }

SpriteManager::AtlasLoader& SpriteManager::Loader() {
    static AtlasLoader loader;
    return loader;
}

void SpriteManager::SetAtlasLoader(AtlasLoader loader) { Loader() = std::move(loader); }

void SpriteManager::UseSpriteLibrary() {
    SetAtlasLoader([](const std::string& path) -> std::shared_ptr<const UiSpriteAtlas> {
        auto atlas = platform::render::SpriteLibrary::Instance().GetAtlas(path);
        return atlas ? std::make_shared<LibraryAtlas>(std::move(atlas)) : nullptr;
    });
}

void SpriteManager::GetUISprite(const std::string& atlasName, const std::string& spriteName,
                                const SpriteCallback& OnResult) {
    auto found = dicAtals.find(atlasName);
    if (found == dicAtals.end()) {
        // With no loader installed, the lookup ends like a missing atlas: the callback gets null
        // and nothing is kept.
        std::shared_ptr<const UiSpriteAtlas> atlas = Loader() ? Loader()("Atlas/UI/" + atlasName) : nullptr;
        if (!atlas) {
            if (OnResult) OnResult(nullptr);
            return;
        }
        found = dicAtals.emplace(atlasName, std::move(atlas)).first;
    }
    auto sprite = found->second->GetSprite(spriteName);
    if (OnResult) OnResult(std::move(sprite));
}
