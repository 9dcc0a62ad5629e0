#pragma once
// An image in memory: straight-alpha RGBA bytes, top row first. Renderers
// upload it on first use and keep their own copy keyed by id(); textures are
// always shared (the library, sprites and the text cache hold them), so a
// renderer can tell when one is gone and free its copy.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::render {

class Bitmap;

class Texture : public std::enable_shared_from_this<Texture> {
    struct Key {};

public:
    // `rgba` holds width * height * 4 bytes; a short buffer is padded with
    // transparent pixels.
    static std::shared_ptr<Texture> Create(int width, int height, std::vector<std::uint8_t> rgba,
                                           std::string name = {});
    static std::shared_ptr<Texture> FromBitmap(const Bitmap& bitmap, std::string name = {});
    Texture(Key, int width, int height, std::vector<std::uint8_t> rgba, std::string name);

    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::vector<std::uint8_t>& pixels() const { return m_pixels; }
    const std::string& name() const { return m_name; }
    // Unique for the run; never reused, so a renderer's copy can be keyed by it.
    std::uint64_t id() const { return m_id; }
    // Linear filtering (the default) keeps scaled art smooth; off for pixel-exact use.
    bool linearFilter() const { return m_linear; }
    void SetLinearFilter(bool on) { m_linear = on; }

private:
    int m_width;
    int m_height;
    std::vector<std::uint8_t> m_pixels;
    std::string m_name;
    std::uint64_t m_id;
    bool m_linear = true;
};

}  // namespace platform::render
