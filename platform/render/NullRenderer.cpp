/*
 * Turns draw requests into Call records instead of pixels. BeginFrame rewinds the record count and
 * empties the clip stack; the draw methods then reduce their arguments to a name, a quad and a
 * colour for Record, which adds the clip in force. EndFrame drops leftover clips but keeps the
 * records readable until the next BeginFrame.
 */
#include "platform/render/NullRenderer.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace platform::render {

Rect IntersectRects(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width), y1 = std::min(a.y + a.height, b.y + b.height);
    // Touching edges count as no overlap, and intersecting this zero-size result again stays
    // empty.
    if (x1 <= x0 || y1 <= y0) return {x0, y0, 0, 0};
    return {x0, y0, x1 - x0, y1 - y0};
}

void NullRenderer::BeginFrame(Color clear) {
    m_count = 0;
    m_clips.clear();
    m_clear = clear;
}

void NullRenderer::Record(Kind kind, std::string_view name, const Quad& quad, Color color, SpriteDrawMode mode) {
    // Slots from earlier frames are reused, so every field must be overwritten below or it would
    // keep a stale value.
    if (m_count == m_calls.size()) m_calls.emplace_back();
    Call& call = m_calls[m_count++];
    call.kind = kind;
    call.name.assign(name);
    call.quad = quad;
    call.color = color;
    call.mode = mode;
    call.clipped = !m_clips.empty();
    call.clip = call.clipped ? m_clips.back() : Rect{};
}

void NullRenderer::DrawSprite(const Sprite& sprite, const SpriteDraw& draw) {
    Record(Kind::Sprite, sprite.name, draw.quad, draw.color, draw.mode);
}

void NullRenderer::DrawFilledRect(const Rect& rect, Color color) {
    const Quad quad{{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f}, {rect.width, rect.height}};
    Record(Kind::FilledRect, {}, quad, color);
}

void NullRenderer::DrawTexture(const Texture& texture, const Quad& quad, Color color) {
    Record(Kind::Texture, texture.name(), quad, color);
}

void NullRenderer::DrawText(const Texture& text, Vector2 topLeft, Color tint) {
    const float w = static_cast<float>(text.width()), h = static_cast<float>(text.height());
    Record(Kind::Text, text.name(), Quad{{topLeft.x + w * 0.5f, topLeft.y + h * 0.5f}, {w, h}}, tint);
}

void NullRenderer::PushClipRect(const Rect& rect) {
    // Storing the intersection makes the top entry the whole effective clip, and a pop brings back
    // the outer one.
    m_clips.push_back(m_clips.empty() ? rect : IntersectRects(m_clips.back(), rect));
}

void NullRenderer::PopClipRect() {
    if (m_clips.empty()) {
        LUMO_LOG_ERROR("PopClipRect without a matching PushClipRect");
        return;
    }
    m_clips.pop_back();
}

void NullRenderer::EndFrame() {
    if (!m_clips.empty()) LUMO_LOG_ERROR("frame ended with clip rectangles still pushed");
    m_clips.clear();
    ++m_frames;
}

}  // namespace platform::render
