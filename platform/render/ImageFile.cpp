#include "platform/render/ImageFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/render/Texture.h"

namespace platform::render {

bool SavePng(const Texture& texture, const std::filesystem::path& path) {
    std::vector<std::uint8_t> pixels = texture.pixels();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), texture.width(), texture.height(), 32,
                                                              texture.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        LUMO_LOG_ERROR(std::string("SavePng: ") + SDL_GetError());
        return false;
    }
    const bool ok = IMG_SavePNG(surface, path.string().c_str()) == 0;
    if (!ok) LUMO_LOG_ERROR("SavePng: cannot write " + path.string() + ": " + IMG_GetError());
    SDL_FreeSurface(surface);
    return ok;
}

std::shared_ptr<Texture> LoadImageFile(const std::filesystem::path& path) {
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    if (!loaded) {
        LUMO_LOG_ERROR("LoadImageFile: cannot read " + path.string() + ": " + IMG_GetError());
        return nullptr;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        LUMO_LOG_ERROR(std::string("LoadImageFile: ") + SDL_GetError());
        return nullptr;
    }
    std::vector<std::uint8_t> pixels(static_cast<size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        std::copy(row, row + rgba->w * 4, pixels.begin() + static_cast<std::ptrdiff_t>(y) * rgba->w * 4);
    }
    auto texture = Texture::Create(rgba->w, rgba->h, std::move(pixels), path.filename().string());
    SDL_FreeSurface(rgba);
    return texture;
}

}  // namespace platform::render
