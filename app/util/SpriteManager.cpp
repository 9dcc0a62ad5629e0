#include "app/util/SpriteManager.h"

#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

SpriteManager* SpriteManager::_instance = nullptr;

SpriteManager::~SpriteManager() {
    if (_instance == this) _instance = nullptr;
}

SpriteManager& SpriteManager::Instance() {
    if (_instance == nullptr) {
        auto& object = platform::CreateGameObject("SpriteManager");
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

void SpriteManager::GetUISprite(const std::string& atlasName, const std::string& spriteName,
                                const SpriteCallback& OnResult) {
    auto found = dicAtals.find(atlasName);
    if (found == dicAtals.end()) {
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
