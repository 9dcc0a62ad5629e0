/*
 * Creates shared textures whose buffer is exactly width * height * 4 bytes; FromBitmap copies its
 * pixels to bytes and goes through Create like other callers.
 */
#include "platform/render/Texture.h"

#include <atomic>
#include <cstring>

#include "platform/render/Raster.h"

namespace platform::render {

namespace {
// Counting from 1 leaves 0 free to mean no texture; atomic, so threads cannot draw the same id.
std::atomic<std::uint64_t> g_nextTextureId{1};
static_assert(sizeof(Rgba8) == 4, "bitmaps are copied into textures byte for byte");
}

std::shared_ptr<Texture> Texture::Create(int width, int height, std::vector<std::uint8_t> rgba, std::string name) {
    return std::make_shared<Texture>(Key{}, width, height, std::move(rgba), std::move(name));
}

std::shared_ptr<Texture> Texture::FromBitmap(const Bitmap& bitmap, std::string name) {
    std::vector<std::uint8_t> bytes(bitmap.pixels().size() * 4);
    std::memcpy(bytes.data(), bitmap.pixels().data(), bytes.size());
    return Create(bitmap.width(), bitmap.height(), std::move(bytes), std::move(name));
}

Texture::Texture(Key, int width, int height, std::vector<std::uint8_t> rgba, std::string name)
    : m_width(width < 0 ? 0 : width),
      m_height(height < 0 ? 0 : height),
      m_pixels(std::move(rgba)),
      m_name(std::move(name)),
      m_id(g_nextTextureId++) {
    // Widening first keeps the product out of int. A 2 x 2 texture given 10 bytes gains 6 zeros;
    // surplus bytes are cut.
    m_pixels.resize(static_cast<size_t>(m_width) * m_height * 4, 0);
}

}  // namespace platform::render
