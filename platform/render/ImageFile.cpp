/*
 * Converts between textures and image files by way of SDL surfaces in RGBA byte order. Both
 * loaders decode to a surface and hand it to FromSurface, which repacks the pixels into a texture.
 * ImageHeaderSize stands apart: it reads raw bytes only, so it can run before any decoding.
 */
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
    // The surface borrows this memory instead of copying it, so the vector must outlive the
    // surface.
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

namespace {

// The caller guarantees that many readable bytes, at most four. Bytes 01 02 give 1 * 256 + 2 =
// 258.
std::uint32_t BigEndian(const unsigned char* p, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | p[i];
    return value;
}

// Takes ownership of the loaded surface and frees it even when the conversion fails, so callers
// must not touch it afterwards.
std::shared_ptr<Texture> FromSurface(SDL_Surface* loaded, std::string name) {
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        LUMO_LOG_ERROR(std::string("LoadImageFile: ") + SDL_GetError());
        return nullptr;
    }
    std::vector<std::uint8_t> pixels(static_cast<size_t>(rgba->w) * rgba->h * 4);
    for (int y = 0; y < rgba->h; ++y) {
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch;
        // Copied row by row because surface rows may end in padding, while the texture's are
        // packed at width * 4 bytes.
        std::copy(row, row + rgba->w * 4, pixels.begin() + static_cast<std::ptrdiff_t>(y) * rgba->w * 4);
    }
    auto texture = Texture::Create(rgba->w, rgba->h, std::move(pixels), std::move(name));
    SDL_FreeSurface(rgba);
    return texture;
}

}  // namespace

std::shared_ptr<Texture> LoadImageFile(const std::filesystem::path& path) {
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    if (!loaded) {
        LUMO_LOG_ERROR("LoadImageFile: cannot read " + path.string() + ": " + IMG_GetError());
        return nullptr;
    }
    return FromSurface(loaded, path.filename().string());
}

std::shared_ptr<Texture> LoadImageBytes(std::string_view bytes, std::string name) {
    SDL_RWops* source = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_image close the source, on failure as well. The bytes are read in place and
    // must stay valid until this returns.
    SDL_Surface* loaded = source ? IMG_Load_RW(source, 1) : nullptr;
    if (!loaded) {
        LUMO_LOG_ERROR("LoadImageBytes: " + name + " is no picture: " + IMG_GetError());
        return nullptr;
    }
    return FromSurface(loaded, std::move(name));
}

std::optional<std::pair<std::uint32_t, std::uint32_t>> ImageHeaderSize(std::string_view head) {
    const auto* p = reinterpret_cast<const unsigned char*>(head.data());
    const size_t n = head.size();
    static const unsigned char kPng[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    // The size fields end at byte 24: signature 8, chunk length 4, "IHDR" 4, width 4, height 4.
    if (n >= 24 && std::equal(kPng, kPng + 8, p) && head.compare(12, 4, "IHDR") == 0)
        return std::pair{BigEndian(p + 16, 4), BigEndian(p + 20, 4)};
    if (n < 4 || p[0] != 0xff || p[1] != 0xd8) return std::nullopt;
    // JPEG: walk the segments up to the first start-of-frame marker.
    for (size_t at = 2; at + 9 <= n;) {
        if (p[at] != 0xff) return std::nullopt;
        const unsigned char marker = p[at + 1];
        // Extra 0xff bytes may pad a marker, so step one byte and look again.
        if (marker == 0xff) {
            ++at;
            continue;
        }
        // The three excluded codes lie in the same range but mark tables or a reserved segment,
        // not a frame.
        const bool startOfFrame = marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 &&
                                  marker != 0xcc;
        // A frame header stores height before width, so the offsets are swapped to return width
        // first. The loop condition keeps the last byte read, at + 8, in range.
        if (startOfFrame) return std::pair{BigEndian(p + at + 7, 2), BigEndian(p + at + 5, 2)};
        // The stored length includes its own two bytes but not the marker's: a length of 16 moves
        // on by 18.
        at += 2 + BigEndian(p + at + 2, 2);
    }
    return std::nullopt;
}

}  // namespace platform::render
