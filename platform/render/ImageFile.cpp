#include "platform/render/ImageFile.h"

#include <SDL.h>
#include <SDL_image.h>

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

}  // namespace platform::render
