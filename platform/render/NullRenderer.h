#pragma once
// A renderer that draws nothing and remembers what it was asked to draw in the
// current frame, for headless runs and tests of the scene and UI layers.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/IRenderer.h"

namespace platform::render {

class NullRenderer final : public IRenderer {
public:
    enum class Kind { Sprite, FilledRect, Texture, Text };
    struct Call {
        Kind kind = Kind::Sprite;
        std::string name;  // sprite or texture name, empty for rectangles
        Quad quad;         // for rectangles and text: the covered area as a quad
        Color color;
        SpriteDrawMode mode = SpriteDrawMode::Simple;
        bool clipped = false;  // a clip rectangle was pushed
        Rect clip;             // the clip in force, when clipped
    };

    NullRenderer(int width = 540, int height = 960) : m_width(width), m_height(height) {}

    int width() const override { return m_width; }
    int height() const override { return m_height; }
    void Resize(int width, int height) { m_width = width, m_height = height; }

    void BeginFrame(Color clear) override;
    void DrawSprite(const Sprite& sprite, const SpriteDraw& draw) override;
    void DrawFilledRect(const Rect& rect, Color color) override;
    void DrawTexture(const Texture& texture, const Quad& quad, Color color) override;
    void DrawText(const Texture& text, Vector2 topLeft, Color tint) override;
    void PushClipRect(const Rect& rect) override;
    void PopClipRect() override;
    void EndFrame() override;

    // The calls of the frame being drawn, or of the last frame once it ended.
    std::span<const Call> calls() const { return {m_calls.data(), m_count}; }
    int frameCount() const { return m_frames; }
    int drawCallCount() const { return static_cast<int>(m_count); }
    Color lastClear() const { return m_clear; }
    int clipDepth() const { return static_cast<int>(m_clips.size()); }

private:
    void Record(Kind kind, std::string_view name, const Quad& quad, Color color,
                SpriteDrawMode mode = SpriteDrawMode::Simple);

    int m_width, m_height;
    int m_frames = 0;
    Color m_clear = Color::black();
    // The first m_count are this frame's; those after are earlier frames',
    // kept so their names keep their buffers and a steady frame allocates nothing.
    std::vector<Call> m_calls;
    std::size_t m_count = 0;
    std::vector<Rect> m_clips;
};

// Intersection of two rectangles (empty when they do not overlap).
Rect IntersectRects(const Rect& a, const Rect& b);

}  // namespace platform::render
