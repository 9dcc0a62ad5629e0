/*
 * Turns strings into coloured textures or coverage masks through SDL_ttf. Render is the main path:
 * it looks the text up in a cache and, on a miss, passes the result of Layout to Draw, which
 * blends the glyphs into a bitmap and makes a texture of it. Layout and Draw both choose their
 * font with FontFor, so they need the same style for measured widths to match drawn glyphs. Font
 * handles are opened on first use and belong to the library until its destructor runs.
 */
#include "platform/render/FontLibrary.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/core/Log.h"
#include "platform/render/Raster.h"
#include "platform/render/Texture.h"
#include "platform/render/Utf8.h"

namespace platform::render {

namespace {

std::unique_ptr<FontLibrary>& InstanceSlot() {
    static std::unique_ptr<FontLibrary> instance;
    return instance;
}

// The error_code overload makes a missing or unreadable path count as "not there" instead of
// throwing. An empty path means no candidate exists, which the rest of the class tests with
// empty().
std::filesystem::path FirstExisting(const std::vector<std::filesystem::path>& candidates) {
    std::error_code ec;
    for (const auto& path : candidates)
        if (std::filesystem::is_regular_file(path, ec)) return path;
    return {};
}

}  // namespace

FontFiles FontFiles::Default() {
    const std::vector<std::filesystem::path> dirs = {"/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/dejavu",
                                                     "/usr/share/fonts/TTF", "/usr/local/share/fonts"};
    const std::vector<std::filesystem::path> cjkDirs = {"/usr/share/fonts/opentype/noto", "/usr/share/fonts/noto-cjk",
                                                        "/usr/share/fonts/google-noto-cjk", "/usr/local/share/fonts"};
    FontFiles files;
    for (const auto& d : dirs) {
        files.regular.push_back(d / "DejaVuSans.ttf");
        files.bold.push_back(d / "DejaVuSans-Bold.ttf");
    }
    for (const auto& d : cjkDirs) {
        files.cjkRegular.push_back(d / "NotoSansCJK-Regular.ttc");
        files.cjkBold.push_back(d / "NotoSansCJK-Bold.ttc");
    }
    return files;
}

FontLibrary& FontLibrary::Instance() {
    auto& slot = InstanceSlot();
    if (!slot) slot = std::make_unique<FontLibrary>();
    return *slot;
}

// References obtained from Instance() dangle after this; the next Instance() call builds a new
// library with empty caches.
void FontLibrary::ResetInstance() { InstanceSlot().reset(); }

FontLibrary::FontLibrary(FontFiles files) {
    m_files[0] = FirstExisting(files.regular);
    m_files[1] = FirstExisting(files.bold);
    m_files[2] = FirstExisting(files.cjkRegular);
    m_files[3] = FirstExisting(files.cjkBold);
    // Each weight stands in for its missing partner. After these four lines both files of a pair
    // are set or both are empty, so checking index 0 or 2 alone tells whether the script has a
    // font.
    if (m_files[1].empty()) m_files[1] = m_files[0];
    if (m_files[0].empty()) m_files[0] = m_files[1];
    if (m_files[3].empty()) m_files[3] = m_files[2];
    if (m_files[2].empty()) m_files[2] = m_files[3];
    m_ttfReady = TTF_Init() == 0;
    if (!m_ttfReady) LUMO_LOG_ERROR(std::string("FontLibrary: TTF_Init failed: ") + TTF_GetError());
    if (m_files[0].empty()) LUMO_LOG_ERROR("FontLibrary: no DejaVu Sans font found; texts will not be drawn");
    if (m_files[2].empty()) LUMO_LOG_ERROR("FontLibrary: no Noto Sans CJK font found; Korean texts will not be drawn");
}

FontLibrary::~FontLibrary() {
    m_lru.clear();
    m_cacheIndex.clear();
    // Fonts have to be closed before TTF_Quit. Failed opens are stored as null, hence the check.
    for (auto& [key, font] : m_fonts)
        if (font) TTF_CloseFont(font);
    if (m_ttfReady) TTF_Quit();
}

bool FontLibrary::available() const { return m_ttfReady && !m_files[0].empty(); }
bool FontLibrary::cjkAvailable() const { return m_ttfReady && !m_files[2].empty(); }

// Opens a face at a size once and then answers from m_fonts. The size is clamped before the key is
// made, so 0 and 1 share an entry, as do 1024 and 5000. A null result is stored too, so a file
// that fails to open is logged once per size and not tried again.
TTF_Font* FontLibrary::Font(Face face, int size) {
    const int index = static_cast<int>(face);
    size = std::clamp(size, 1, 1024);
    const auto key = std::make_pair(index, size);
    if (auto it = m_fonts.find(key); it != m_fonts.end()) return it->second;
    TTF_Font* font = nullptr;
    if (m_ttfReady && !m_files[index].empty()) {
        // The collection's second face is its Korean one.
        const bool collection = m_files[index].extension() == ".ttc";
        font = TTF_OpenFontIndex(m_files[index].string().c_str(), size, collection ? 1 : 0);
        // A collection holding a single face has no index 1, so its first face is tried before
        // giving up.
        if (!font && collection) font = TTF_OpenFontIndex(m_files[index].string().c_str(), size, 0);
        if (!font) LUMO_LOG_ERROR("FontLibrary: cannot open " + m_files[index].string() + ": " + TTF_GetError());
        if (font) TTF_SetFontHinting(font, TTF_HINTING_LIGHT);
    }
    m_fonts[key] = font;
    return font;
}

// Scans until the first character the Latin face lacks, then returns the CJK face for the whole
// text. If that face cannot be opened, the Latin one is kept and cjk stays false. The Latin face
// is required even for purely Korean text.
TTF_Font* FontLibrary::FontFor(std::string_view plainText, FontWeight weight, int size, bool* cjk) {
    const bool bold = weight == FontWeight::Bold;
    TTF_Font* latin = Font(bold ? Face::Bold : Face::Regular, size);
    *cjk = false;
    if (!latin) {
        if (!m_warnedMissing) {
            m_warnedMissing = true;
            LUMO_LOG_ERROR("FontLibrary: no font to draw texts with");
        }
        return nullptr;
    }
    for (size_t i = 0; i < plainText.size();) {
        const char32_t cp = DecodeUtf8(plainText, i);
        // Control characters such as newline and tab must not decide the font, since they need no
        // glyph.
        if (cp < 0x20) continue;
        if (!TTF_GlyphIsProvided32(latin, static_cast<Uint32>(cp))) {
            TTF_Font* wide = Font(bold ? Face::CjkBold : Face::CjkRegular, size);
            if (wide) {
                *cjk = true;
                return wide;
            }
            break;
        }
    }
    return latin;
}

float FontLibrary::RunWidth(TTF_Font* font, std::string_view text) const {
    if (text.empty()) return 0;
    if (!font) return 0;
    int w = 0, h = 0;
    // SDL_ttf wants a terminated string, which a string_view does not promise.
    const std::string copy(text);
    TTF_SizeUTF8(font, copy.c_str(), &w, &h);
    return static_cast<float>(w);
}

Vector2 FontLibrary::Measure(std::string_view text, const TextStyle& style, float maxWidth) {
    const TextLayout layout = Layout(text, style, maxWidth);
    return {layout.width, layout.height};
}

std::shared_ptr<Texture> FontLibrary::Render(std::string_view text, const TextStyle& style, float maxWidth,
                                             TextAlign align) {
    if (text.empty()) return nullptr;
    char tail[128];
    // Everything that changes the picture must be in the key. Size 32, regular, a colour of four
    // ones, no wrapping, left and rich text give "32|0|1.0000,1.0000,1.0000,1.0000|0.00|0|1" after
    // the separator. Colours equal to four decimals share one texture.
    std::snprintf(tail, sizeof tail, "\x1f%d|%d|%.4f,%.4f,%.4f,%.4f|%.2f|%d|%d", style.size,
                  static_cast<int>(style.weight), style.color.r, style.color.g, style.color.b, style.color.a,
                  maxWidth, static_cast<int>(align), style.richText ? 1 : 0);
    // The key is built in a kept buffer, so a text found in the cache costs
    // no allocation.
    m_key.assign(text);
    m_key += tail;
    if (auto it = m_cacheIndex.find(m_key); it != m_cacheIndex.end()) {
        // Splicing moves the node to the front without invalidating iterators, so the index entry
        // stays correct.
        m_lru.splice(m_lru.begin(), m_lru, it->second);
        return it->second->texture;
    }
    auto texture = Draw(Layout(text, style, maxWidth), style, align, std::string(text));
    if (!texture) return nullptr;
    m_lru.push_front({m_key, texture});
    m_cacheIndex[m_key] = m_lru.begin();
    while (m_lru.size() > kTextCacheCapacity) {
        // The index entry goes first because its key is read from the list node about to be
        // destroyed. Callers still holding the evicted texture keep it alive.
        m_cacheIndex.erase(m_lru.back().key);
        m_lru.pop_back();
    }
    return texture;
}

std::shared_ptr<Texture> FontLibrary::Draw(const TextLayout& layout, const TextStyle& style, TextAlign align,
                                           std::string name) {
    // Text made only of spaces has lines but no width, and also gives null.
    if (layout.lines.empty() || layout.width <= 0) return nullptr;
    bool cjk = false;
    std::string plain;
    for (const auto& line : layout.lines)
        for (const auto& run : line.runs) plain += run.text;
    TTF_Font* font = FontFor(plain, style.weight, style.size, &cjk);
    if (!font) return nullptr;
    const int width = static_cast<int>(std::ceil(layout.width));
    const int height = static_cast<int>(std::ceil(layout.height));
    Bitmap bitmap(width, height);
    for (size_t li = 0; li < layout.lines.size(); ++li) {
        const TextLine& line = layout.lines[li];
        // Centring rounds down to a whole pixel: a 41 pixel line in a 100 pixel bitmap starts at
        // 29, not 29.5.
        float x = align == TextAlign::Left     ? 0.0f
                  : align == TextAlign::Center ? std::floor((width - line.width) * 0.5f)
                                               : width - line.width;
        const int y = static_cast<int>(std::lround(li * layout.lineHeight));
        for (const ColoredRun& run : line.runs) {
            // Glyphs are rendered white because only their alpha is used, as coverage; the run's
            // own colour comes in at Blend.
            SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, run.text.c_str(), SDL_Color{255, 255, 255, 255});
            if (!glyphs) continue;
            SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(glyphs);
            if (!argb) continue;
            SDL_LockSurface(argb);
            const int x0 = static_cast<int>(std::lround(x));
            for (int gy = 0; gy < argb->h; ++gy) {
                // Rows are found through the pitch, which may be larger than the width times four.
                // In ARGB8888 the alpha is the top byte of the 32-bit value, hence the shift by
                // 24.
                const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + gy * argb->pitch);
                for (int gx = 0; gx < argb->w; ++gx) {
                    const float coverage = (row[gx] >> 24) / 255.0f;
                    if (coverage > 0) bitmap.Blend(x0 + gx, y + gy, run.color, coverage);
                }
            }
            SDL_UnlockSurface(argb);
            SDL_FreeSurface(argb);
            // Advances by the measured width, the same figure Layout summed, rather than by the
            // surface's width.
            x += RunWidth(font, run.text);
        }
    }
    bitmap.BleedEdges(1);
    return Texture::FromBitmap(bitmap, std::move(name));
}

// Takes the Latin face directly, without FontFor's switch to CJK, and caches nothing but the font.
// Alpha becomes coverage from 0 to 1, so 51 is stored as 0.2.
Mask FontLibrary::RenderMask(std::string_view text, int size, FontWeight weight) {
    TTF_Font* font = Font(weight == FontWeight::Bold ? Face::Bold : Face::Regular, size);
    if (!font || text.empty()) return {};
    const std::string copy(text);
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font, copy.c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) return {};
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(glyphs);
    if (!argb) return {};
    Mask mask(argb->w, argb->h);
    mask.IncludeAll();
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        const auto* row = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) mask.Ref(x, y) = (row[x] >> 24) / 255.0f;
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return mask;
}

}  // namespace platform::render
