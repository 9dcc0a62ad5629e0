#pragma once
// Fonts through SDL2_ttf: DejaVu Sans (regular and bold) for Latin text and
// Noto Sans CJK for Korean. A text that holds any character DejaVu lacks is
// laid out and drawn wholly in the CJK font, so one text never mixes line
// metrics. Measuring and rendering need no display. Rendered texts are kept
// in a bounded least-recently-used cache.

#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/RichText.h"

struct _TTF_Font;

namespace platform::render {

class Mask;
class Texture;

enum class FontWeight { Regular, Bold };
enum class TextAlign { Left, Center, Right };

struct TextStyle {
    int size = 32;  // font size in output pixels
    FontWeight weight = FontWeight::Regular;
    Color color = Color::white();
    bool richText = true;  // colour tags are read, not shown
};

struct TextLine {
    std::vector<ColoredRun> runs;
    float width = 0;
};

struct TextLayout {
    std::vector<TextLine> lines;
    float width = 0;       // the widest line
    float height = 0;      // lines x lineHeight
    float lineHeight = 0;  // the font's line spacing
    bool cjk = false;      // laid out in the CJK font
};

// Candidate font files, the first existing one of each list is used.
struct FontFiles {
    std::vector<std::filesystem::path> regular, bold, cjkRegular, cjkBold;
    static FontFiles Default();
};

class FontLibrary {
public:
    static constexpr size_t kTextCacheCapacity = 256;

    // The shared library the UI uses; ResetInstance drops it (and its caches).
    static FontLibrary& Instance();
    static void ResetInstance();

    explicit FontLibrary(FontFiles files = FontFiles::Default());
    ~FontLibrary();
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // A Latin font was found; without one, measuring estimates sizes and
    // rendering gives empty textures (the failure is logged once).
    bool available() const;
    bool cjkAvailable() const;

    // Lines break at "\n"; with maxWidth > 0 they also wrap at spaces and
    // between CJK characters, and a word wider than a line breaks between
    // characters. Spaces at the end of a line do not count towards its width.
    TextLayout Layout(std::string_view text, const TextStyle& style, float maxWidth = 0);
    // The preferred width and height of Layout.
    Vector2 Measure(std::string_view text, const TextStyle& style, float maxWidth = 0);
    // The text drawn into a texture exactly as big as its layout (colours baked
    // in, transparent elsewhere); null for an empty text. Cached by text, style,
    // width and alignment.
    std::shared_ptr<Texture> Render(std::string_view text, const TextStyle& style, float maxWidth = 0,
                                    TextAlign align = TextAlign::Left);

    // Coverage of a plain text in the Latin font, for the art generator; the
    // mask is the text's full line box (empty without a font).
    Mask RenderMask(std::string_view text, int size, FontWeight weight);

    size_t cachedTextCount() const { return m_lru.size(); }
    // Texts laid out since the library was made (tests of the callers' caches).
    size_t layoutCount() const { return m_layoutCount; }

private:
    enum class Face { Regular, Bold, CjkRegular, CjkBold };
    struct CacheEntry {
        std::string key;
        std::shared_ptr<Texture> texture;
    };

    _TTF_Font* Font(Face face, int size);
    _TTF_Font* FontFor(std::string_view plainText, FontWeight weight, int size, bool* cjk);
    float RunWidth(_TTF_Font* font, std::string_view text) const;
    std::shared_ptr<Texture> Draw(const TextLayout& layout, const TextStyle& style, TextAlign align,
                                  std::string name);

    std::filesystem::path m_files[4];
    std::map<std::pair<int, int>, _TTF_Font*> m_fonts;  // (face, size)
    bool m_ttfReady = false;
    bool m_warnedMissing = false;
    size_t m_layoutCount = 0;
    std::list<CacheEntry> m_lru;  // most recent first
    std::unordered_map<std::string, std::list<CacheEntry>::iterator> m_cacheIndex;
    std::string m_key;  // the last text's cache key (its buffer reused)
};

}  // namespace platform::render
