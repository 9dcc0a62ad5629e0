// The catalogue's pictures: each entry's images fetched once per file name
// into the "Images" folder of the data folder and loaded from there in every
// later run. Names and bytes come from the cloud, so a name may only name a
// file inside that folder, and a file too large on disk or in pixels is never
// decoded: the picture then stays empty and the next one is tried.

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "app/AppServices.h"
#include "app/data/AppDataMgr.h"
#include "app/util/Debug.h"
#include "platform/render/ImageFile.h"
#include "platform/render/SpriteLibrary.h"
#include "platform/render/Texture.h"
#include "platform/storage/DataFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uintmax_t kMaxImageFileBytes = 4u << 20;  // 4 MiB on disk
constexpr uint32_t kMaxImageSide = 4096;                  // pixels per side once decoded

fs::path ImageFolder() { return platform::DataFolder::Path() / "Images"; }

// The picture's size from its header, read before decoding.
std::optional<std::pair<uint32_t, uint32_t>> HeaderSize(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::string head(64 * 1024, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<size_t>(in.gcount()));
    return platform::render::ImageHeaderSize(head);
}

// The file's picture as a texture, or null when it is too large or no picture.
std::shared_ptr<platform::render::Texture> DecodeWithinLimits(const fs::path& file) {
    std::error_code error;
    const std::uintmax_t bytes = fs::file_size(file, error);
    if (error || bytes > kMaxImageFileBytes) {
        Debug::LogError("[Catalogue] image file too large: " + file.filename().string());
        return nullptr;
    }
    const auto size = HeaderSize(file);
    if (!size || size->first == 0 || size->second == 0 || size->first > kMaxImageSide ||
        size->second > kMaxImageSide) {
        Debug::LogError("[Catalogue] not a picture of an accepted size: " + file.filename().string());
        return nullptr;
    }
    return platform::render::LoadImageFile(file);
}

}  // namespace

std::optional<std::string> AppDataMgr::CatalogueImageFileName(const std::string& imagePath) {
    const size_t slash = imagePath.find_last_of('/');
    std::string name = slash == std::string::npos ? imagePath : imagePath.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    for (unsigned char c : name)
        if (c < 0x20 || c == 0x7f || c == '\\') return std::nullopt;
    return name;
}

std::string AppDataMgr::CatalogueTextureName(const std::string& fileName) { return "Catalogue/Images/" + fileName; }

void AppDataMgr::SetConfigOtherGameImage() {
    // Without a more-games entry the chain ends: the promotion list is not read.
    if (Config_OtherGameList.empty()) return;
    StartTask(SetOtherGameImageDownCheck());
}

void AppDataMgr::SetConfigCrossPromotionImage() {
    if (Config_CrossPromotionList.empty()) return;
    StartTask(SetCrossPromotionImageDownCheck());
}

platform::Task AppDataMgr::SetOtherGameImageDownCheck() {
    using Member = std::string AppDefine::OtherGameData::*;
    const std::pair<Member, Member> images[] = {
        {&AppDefine::OtherGameData::ImgUrl_Icon, &AppDefine::OtherGameData::Texture_Icon},
        {&AppDefine::OtherGameData::ImgUrl_Inter, &AppDefine::OtherGameData::Texture_Inter},
        {&AppDefine::OtherGameData::ImgUrl_Main, &AppDefine::OtherGameData::Texture_Main},
    };
    // Entries are reached by index after every wait: the list may be refilled meanwhile.
    for (size_t i = 0; i < Config_OtherGameList.size(); ++i) {
        for (const auto& [path, texture] : images) {
            if (i >= Config_OtherGameList.size()) break;
            auto loaded = std::make_shared<std::string>();
            co_await FetchOrLoadImage(Config_OtherGameList[i].*path, loaded);
            if (i < Config_OtherGameList.size()) Config_OtherGameList[i].*texture = *loaded;
        }
    }
    Invoke("LoadDB_ConfigCrossPromotion", [this] { LoadDB_ConfigCrossPromotion(); }, 0.2f);
}

platform::Task AppDataMgr::SetCrossPromotionImageDownCheck() {
    using Member = std::string AppDefine::CrossPromotionData::*;
    const std::pair<Member, Member> images[] = {
        {&AppDefine::CrossPromotionData::ImgUrl_Icon, &AppDefine::CrossPromotionData::Texture_Icon},
        {&AppDefine::CrossPromotionData::ImgUrl_Main, &AppDefine::CrossPromotionData::Texture_Main},
    };
    for (size_t i = 0; i < Config_CrossPromotionList.size(); ++i) {
        for (const auto& [path, texture] : images) {
            if (i >= Config_CrossPromotionList.size()) break;
            auto loaded = std::make_shared<std::string>();
            co_await FetchOrLoadImage(Config_CrossPromotionList[i].*path, loaded);
            if (i < Config_CrossPromotionList.size()) Config_CrossPromotionList[i].*texture = *loaded;
        }
    }
}

platform::Task AppDataMgr::FetchOrLoadImage(std::string imagePath, std::shared_ptr<std::string> texture) {
    if (imagePath.empty()) co_return;
    const auto fileName = CatalogueImageFileName(imagePath);
    if (!fileName) {
        Debug::LogError("[Catalogue] refused image file name of " + imagePath);
        co_return;
    }
    const std::string textureName = CatalogueTextureName(*fileName);
    auto& sprites = platform::render::SpriteLibrary::Instance();
    if (sprites.GetTexture(textureName)) {  // another entry shares this file
        *texture = textureName;
        co_return;
    }
    const fs::path folder = ImageFolder();
    std::error_code error;
    fs::create_directories(folder, error);
    const fs::path file = folder / *fileName;
    if (!fs::is_regular_file(file, error)) {
        auto ended = std::make_shared<bool>(false);
        AppServices::Get().DownloadCatalogueImage(imagePath, file.string(), [ended](bool) { *ended = true; });
        co_await platform::WaitUntil([ended = ended.get()] { return *ended; });  // the frame keeps it
        co_await platform::NextFrame();
        if (!fs::is_regular_file(file, error)) co_return;
    }
    auto picture = DecodeWithinLimits(file);
    if (!picture) co_return;
    sprites.AddTexture(textureName, std::move(picture));
    *texture = textureName;
}
