#include "platform/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "platform/core/Log.h"
#include "platform/render/ImageFile.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace platform::render {

namespace {

constexpr int kPurgeEveryFrames = 120;

Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_RendererFlip FlipOf(bool x, bool y) {
    return static_cast<SDL_RendererFlip>((x ? SDL_FLIP_HORIZONTAL : 0) | (y ? SDL_FLIP_VERTICAL : 0));
}

// Rotates an offset (y down) counter-clockwise as seen on screen.
Vector2 RotateOnScreen(Vector2 v, float degrees) {
    const float a = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

}  // namespace

std::unique_ptr<SdlRenderer> SdlRenderer::CreateForWindow(SDL_Window* window, bool vsync) {
    if (!window) {
        LUMO_LOG_ERROR("SdlRenderer: no window");
        return nullptr;
    }
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        LUMO_LOG_ERROR(std::string("SdlRenderer: cannot create a renderer: ") + SDL_GetError());
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, nullptr));
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateOffscreen(int width, int height) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, std::max(1, width), std::max(1, height), 32,
                                                          SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        LUMO_LOG_ERROR(std::string("SdlRenderer: cannot create a surface: ") + SDL_GetError());
        return nullptr;
    }
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
    if (!renderer) {
        LUMO_LOG_ERROR(std::string("SdlRenderer: cannot create a software renderer: ") + SDL_GetError());
        SDL_FreeSurface(surface);
        return nullptr;
    }
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, surface));
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface) : m_renderer(renderer), m_surface(surface) {
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() {
    for (auto& [id, uploaded] : m_textures) SDL_DestroyTexture(uploaded.texture);
    if (m_picture) SDL_DestroyTexture(m_picture);
    SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
}

int SdlRenderer::width() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return w;
}

int SdlRenderer::height() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(m_renderer, &w, &h);
    return h;
}

void SdlRenderer::BeginFrame(Color clear) {
    if (deferred()) {
        m_frame.clear();
        m_clear = clear;
        return;
    }
    Clear(clear);
}

void SdlRenderer::Clear(Color clear) {
    m_clips.clear();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), ToByte(clear.a));
    SDL_RenderClear(m_renderer);
}

SDL_Texture* SdlRenderer::Upload(const Texture& texture) {
    if (texture.width() <= 0 || texture.height() <= 0) return nullptr;
    if (auto it = m_textures.find(texture.id()); it != m_textures.end()) return it->second.texture;
    SDL_Texture* uploaded = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                              texture.width(), texture.height());
    if (!uploaded) {
        LUMO_LOG_ERROR("SdlRenderer: cannot upload texture '" + texture.name() + "': " + SDL_GetError());
        return nullptr;
    }
    SDL_UpdateTexture(uploaded, nullptr, texture.pixels().data(), texture.width() * 4);
    SDL_SetTextureBlendMode(uploaded, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(uploaded, texture.linearFilter() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    m_textures[texture.id()] = {uploaded, texture.weak_from_this()};
    return uploaded;
}

void SdlRenderer::DropFreedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second.owner.expired()) {
            SDL_DestroyTexture(it->second.texture);
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlRenderer::Copy(SDL_Texture* texture, const RectInt& src, const Quad& quad, Color color) {
    if (src.width <= 0 || src.height <= 0 || quad.size.x == 0 || quad.size.y == 0 || color.a <= 0) return;
    const SDL_Rect source{src.x, src.y, src.width, src.height};
    // A negative size is a mirror, as a negative scale would be.
    const bool flipX = quad.flipX != (quad.size.x < 0), flipY = quad.flipY != (quad.size.y < 0);
    const float w = std::fabs(quad.size.x), h = std::fabs(quad.size.y);
    const SDL_FRect dest{quad.center.x - w * 0.5f, quad.center.y - h * 0.5f, w, h};
    SDL_SetTextureColorMod(texture, ToByte(color.r), ToByte(color.g), ToByte(color.b));
    SDL_SetTextureAlphaMod(texture, ToByte(color.a));
    SDL_RenderCopyExF(m_renderer, texture, &source, &dest, -quad.rotation, nullptr, FlipOf(flipX, flipY));
}

void SdlRenderer::DrawSprite(const Sprite& sprite, const SpriteDraw& draw) {
    if (!sprite.texture) return;
    if (deferred()) {
        Command& c = m_frame.emplace_back();
        c.kind = Command::Kind::Sprite;
        c.sprite = &sprite;
        c.texture = sprite.texture.get();
        c.textureId = sprite.texture->id();
        c.spriteRect = sprite.rect;
        c.spriteBorder = sprite.border;
        c.draw = draw;
        return;
    }
    DrawSpriteNow(sprite, draw);
}

void SdlRenderer::DrawSpriteNow(const Sprite& sprite, const SpriteDraw& draw) {
    SDL_Texture* texture = Upload(*sprite.texture);
    if (!texture) return;
    if (draw.mode == SpriteDrawMode::Sliced && !sprite.border.IsZero()) return CopySliced(texture, sprite, draw);
    if (draw.mode == SpriteDrawMode::Tiled && draw.tileSize.x > 0 && draw.tileSize.y > 0)
        return CopyTiled(texture, sprite, draw);
    const Rect& uv = draw.uv;
    const RectInt src{sprite.rect.x + static_cast<int>(std::lround(uv.x * sprite.rect.width)),
                      sprite.rect.y + static_cast<int>(std::lround(uv.y * sprite.rect.height)),
                      static_cast<int>(std::lround(uv.width * sprite.rect.width)),
                      static_cast<int>(std::lround(uv.height * sprite.rect.height))};
    Copy(texture, src, draw.quad, draw.color);
}

void SdlRenderer::CopySliced(SDL_Texture* texture, const Sprite& sprite, const SpriteDraw& draw) {
    const RectInt& r = sprite.rect;
    const SpriteBorder& b = sprite.border;
    const float w = std::fabs(draw.quad.size.x), h = std::fabs(draw.quad.size.y);
    // Output size of each border; both sides shrink together when they would overlap.
    float left = b.left * draw.borderScale, right = b.right * draw.borderScale;
    float top = b.top * draw.borderScale, bottom = b.bottom * draw.borderScale;
    if (left + right > w && left + right > 0) {
        const float k = w / (left + right);
        left *= k, right *= k;
    }
    if (top + bottom > h && top + bottom > 0) {
        const float k = h / (top + bottom);
        top *= k, bottom *= k;
    }
    // A flipped sprite mirrors the layout of its cells as well as each cell.
    const bool flipX = draw.quad.flipX, flipY = draw.quad.flipY;
    if (flipX) std::swap(left, right);
    if (flipY) std::swap(top, bottom);
    const int srcX[4] = {r.x, r.x + static_cast<int>(b.left), r.x + r.width - static_cast<int>(b.right), r.x + r.width};
    const int srcY[4] = {r.y, r.y + static_cast<int>(b.top), r.y + r.height - static_cast<int>(b.bottom), r.y + r.height};
    float dstX[4] = {0, left, w - right, w};
    float dstY[4] = {0, top, h - bottom, h};
    const bool upright = draw.quad.rotation == 0.0f;
    if (upright) {
        // Whole-pixel cell edges, so neighbouring cells meet without a seam.
        const float x0 = std::round(draw.quad.center.x - w * 0.5f), y0 = std::round(draw.quad.center.y - h * 0.5f);
        for (float& x : dstX) x = std::round(x0 + x) - x0;
        for (float& y : dstY) y = std::round(y0 + y) - y0;
    }
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            const RectInt src{srcX[col], srcY[row], srcX[col + 1] - srcX[col], srcY[row + 1] - srcY[row]};
            const int c = flipX ? 2 - col : col, rw = flipY ? 2 - row : row;
            const float cx0 = dstX[c], cx1 = dstX[c + 1], cy0 = dstY[rw], cy1 = dstY[rw + 1];
            const Vector2 local{(cx0 + cx1) * 0.5f - w * 0.5f, (cy0 + cy1) * 0.5f - h * 0.5f};
            Quad cell;
            cell.center = draw.quad.center + RotateOnScreen(local, draw.quad.rotation);
            cell.size = {cx1 - cx0, cy1 - cy0};
            cell.rotation = draw.quad.rotation;
            cell.flipX = flipX;
            cell.flipY = flipY;
            Copy(texture, src, cell, draw.color);
        }
    }
}

void SdlRenderer::CopyTiled(SDL_Texture* texture, const Sprite& sprite, const SpriteDraw& draw) {
    const float w = std::fabs(draw.quad.size.x), h = std::fabs(draw.quad.size.y);
    const Rect area{draw.quad.center.x - w * 0.5f, draw.quad.center.y - h * 0.5f, w, h};
    PushClipNow(area);
    for (float y = area.y; y < area.y + area.height; y += draw.tileSize.y) {
        for (float x = area.x; x < area.x + area.width; x += draw.tileSize.x) {
            Quad tile;
            tile.center = {x + draw.tileSize.x * 0.5f, y + draw.tileSize.y * 0.5f};
            tile.size = draw.tileSize;
            tile.flipX = draw.quad.flipX;
            tile.flipY = draw.quad.flipY;
            Copy(texture, sprite.rect, tile, draw.color);
        }
    }
    PopClipNow();
}

void SdlRenderer::DrawFilledRect(const Rect& rect, Color color) {
    if (rect.width <= 0 || rect.height <= 0 || color.a <= 0) return;
    if (deferred()) {
        Command& c = m_frame.emplace_back();
        c.kind = Command::Kind::FilledRect;
        c.rect = rect;
        c.color = color;
        return;
    }
    SDL_SetRenderDrawColor(m_renderer, ToByte(color.r), ToByte(color.g), ToByte(color.b), ToByte(color.a));
    const SDL_FRect r{rect.x, rect.y, rect.width, rect.height};
    SDL_RenderFillRectF(m_renderer, &r);
}

void SdlRenderer::DrawTexture(const Texture& texture, const Quad& quad, Color color) {
    if (deferred()) {
        Command& c = m_frame.emplace_back();
        c.kind = Command::Kind::Texture;
        c.texture = &texture;
        c.textureId = texture.id();
        c.quad = quad;
        c.color = color;
        return;
    }
    DrawTextureNow(texture, quad, color);
}

void SdlRenderer::DrawTextureNow(const Texture& texture, const Quad& quad, Color color) {
    SDL_Texture* uploaded = Upload(texture);
    if (!uploaded) return;
    Copy(uploaded, RectInt{0, 0, texture.width(), texture.height()}, quad, color);
}

void SdlRenderer::DrawText(const Texture& text, Vector2 topLeft, Color tint) {
    const float w = static_cast<float>(text.width()), h = static_cast<float>(text.height());
    Quad quad;
    // Whole pixels keep glyphs sharp.
    quad.center = {std::round(topLeft.x) + w * 0.5f, std::round(topLeft.y) + h * 0.5f};
    quad.size = {w, h};
    DrawTexture(text, quad, tint);
}

void SdlRenderer::ApplyClip() {
    if (m_clips.empty() && !m_damage) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    const Rect c = m_clips.empty() ? *m_damage : m_damage ? IntersectRects(m_clips.back(), *m_damage) : m_clips.back();
    const int x0 = static_cast<int>(std::floor(c.x)), y0 = static_cast<int>(std::floor(c.y));
    const int x1 = static_cast<int>(std::ceil(c.x + c.width)), y1 = static_cast<int>(std::ceil(c.y + c.height));
    // An empty clip must hide everything; a zero-sized SDL clip is not reliable
    // for that, so park it on a single pixel outside the output.
    const SDL_Rect r = (x1 > x0 && y1 > y0) ? SDL_Rect{x0, y0, x1 - x0, y1 - y0} : SDL_Rect{-10, -10, 1, 1};
    SDL_RenderSetClipRect(m_renderer, &r);
}

void SdlRenderer::PushClipRect(const Rect& rect) {
    if (deferred()) {
        Command& c = m_frame.emplace_back();
        c.kind = Command::Kind::PushClip;
        c.rect = rect;
        return;
    }
    PushClipNow(rect);
}

void SdlRenderer::PushClipNow(const Rect& rect) {
    m_clips.push_back(m_clips.empty() ? rect : IntersectRects(m_clips.back(), rect));
    ApplyClip();
}

void SdlRenderer::PopClipRect() {
    if (deferred()) {
        m_frame.emplace_back().kind = Command::Kind::PopClip;
        return;
    }
    PopClipNow();
}

void SdlRenderer::PopClipNow() {
    if (m_clips.empty()) {
        LUMO_LOG_ERROR("PopClipRect without a matching PushClipRect");
        return;
    }
    m_clips.pop_back();
    ApplyClip();
}

namespace {

bool SameQuad(const Quad& a, const Quad& b) {
    return a.center == b.center && a.size == b.size && a.rotation == b.rotation && a.flipX == b.flipX &&
           a.flipY == b.flipY;
}

}  // namespace

bool SdlRenderer::Command::operator==(const Command& o) const {
    return kind == o.kind && sprite == o.sprite && texture == o.texture && textureId == o.textureId &&
           spriteRect == o.spriteRect && spriteBorder == o.spriteBorder && SameQuad(draw.quad, o.draw.quad) &&
           draw.color == o.draw.color && draw.mode == o.draw.mode && draw.borderScale == o.draw.borderScale &&
           draw.tileSize == o.draw.tileSize && draw.uv == o.draw.uv && SameQuad(quad, o.quad) && rect == o.rect &&
           color == o.color;
}

void SdlRenderer::Replay(const Command& c) {
    switch (c.kind) {
        case Command::Kind::Sprite: DrawSpriteNow(*c.sprite, c.draw); break;
        case Command::Kind::FilledRect: {
            SDL_SetRenderDrawColor(m_renderer, ToByte(c.color.r), ToByte(c.color.g), ToByte(c.color.b), ToByte(c.color.a));
            const SDL_FRect r{c.rect.x, c.rect.y, c.rect.width, c.rect.height};
            SDL_RenderFillRectF(m_renderer, &r);
            break;
        }
        case Command::Kind::Texture: DrawTextureNow(*c.texture, c.quad, c.color); break;
        case Command::Kind::PushClip: PushClipNow(c.rect); break;
        case Command::Kind::PopClip: PopClipNow(); break;
    }
}

void SdlRenderer::EndFrame() {
    const int w = width(), h = height();
    if (!deferred()) {
        m_lastRedrawn = static_cast<long long>(w) * h;
        Present();
        return;
    }
    // An overlay drawn on an offscreen surface lands in its picture: those
    // frames are drawn whole.
    const bool kept = KeepsPicture(w, h) && !(m_surface && m_overlay);
    const bool same = !m_invalid && w == m_shownWidth && h == m_shownHeight && m_clear == m_shownClear &&
                      m_frame == m_shown;
    // An overlay is drawn over every frame, so none is skipped while it is set.
    m_presented = !same || m_overlay;
    if (!m_presented) return;
    if (same && kept && m_picture) {
        m_lastRedrawn = 0;  // the kept picture is the frame: copied, overlaid, presented
        Present();
        return;
    }
    // A kept picture of this size that shows the last frame is drawn again
    // only where draws changed.
    std::optional<RectInt> damage;
    if (kept && !m_invalid && w == m_shownWidth && h == m_shownHeight && m_clear == m_shownClear)
        damage = DamagedArea(w, h);
    if (m_picture) SDL_SetRenderTarget(m_renderer, m_picture);
    if (damage) {
        m_damage = Rect{static_cast<float>(damage->x), static_cast<float>(damage->y),
                        static_cast<float>(damage->width), static_cast<float>(damage->height)};
        m_clips.clear();
        ApplyClip();
        // Clearing ignores the clip: the damaged area is filled instead.
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m_renderer, ToByte(m_clear.r), ToByte(m_clear.g), ToByte(m_clear.b),
                               ToByte(m_clear.a));
        const SDL_Rect area{damage->x, damage->y, damage->width, damage->height};
        SDL_RenderFillRect(m_renderer, &area);
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
        m_lastRedrawn = static_cast<long long>(damage->width) * damage->height;
    } else {
        Clear(m_clear);
        m_lastRedrawn = static_cast<long long>(w) * h;
    }
    for (const Command& command : m_frame) Replay(command);
    m_damage.reset();
    if (!same) m_frame.swap(m_shown);
    m_shownClear = m_clear;
    m_shownWidth = w;
    m_shownHeight = h;
    m_invalid = false;
    Present();
}

void SdlRenderer::SetOverlay(std::function<void()> overlay) {
    m_overlay = std::move(overlay);
    m_invalid = true;
}

namespace {

// The output pixels a draw may touch, padded for filtering and rounding;
// null for draws without an area of their own (clips).
std::optional<Rect> BoundsOf(const Quad& quad) {
    float hw = std::fabs(quad.size.x) * 0.5f, hh = std::fabs(quad.size.y) * 0.5f;
    if (quad.rotation != 0.0f) hw = hh = std::sqrt(hw * hw + hh * hh);
    constexpr float kPad = 2;
    return Rect{quad.center.x - hw - kPad, quad.center.y - hh - kPad, 2 * (hw + kPad), 2 * (hh + kPad)};
}

}  // namespace

std::optional<RectInt> SdlRenderer::DamagedArea(int width, int height) const {
    if (m_frame.size() != m_shown.size()) return std::nullopt;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool any = false;
    auto add = [&](const Command& c) -> bool {
        std::optional<Rect> b;
        switch (c.kind) {
            case Command::Kind::Sprite: b = BoundsOf(c.draw.quad); break;
            case Command::Kind::Texture: b = BoundsOf(c.quad); break;
            case Command::Kind::FilledRect: b = Rect{c.rect.x - 1, c.rect.y - 1, c.rect.width + 2, c.rect.height + 2}; break;
            default: return false;  // a changed clip changes everything under it
        }
        if (!any) x0 = b->x, y0 = b->y, x1 = b->x + b->width, y1 = b->y + b->height;
        x0 = std::min(x0, b->x), y0 = std::min(y0, b->y);
        x1 = std::max(x1, b->x + b->width), y1 = std::max(y1, b->y + b->height);
        any = true;
        return true;
    };
    for (size_t i = 0; i < m_frame.size(); ++i) {
        if (m_frame[i] == m_shown[i]) continue;
        if (!add(m_shown[i]) || !add(m_frame[i])) return std::nullopt;
    }
    if (!any) return std::nullopt;
    const int left = std::max(0, static_cast<int>(std::floor(x0))), top = std::max(0, static_cast<int>(std::floor(y0)));
    const int right = std::min(width, static_cast<int>(std::ceil(x1)));
    const int bottom = std::min(height, static_cast<int>(std::ceil(y1)));
    if (right <= left || bottom <= top) return RectInt{0, 0, 0, 0};
    // Past half the output a whole redraw costs about the same.
    const long long area = static_cast<long long>(right - left) * (bottom - top);
    if (area * 2 > static_cast<long long>(width) * height) return std::nullopt;
    return RectInt{left, top, right - left, bottom - top};
}

bool SdlRenderer::KeepsPicture(int width, int height) {
    if (m_surface) return true;
    if (m_targetsFailed) return false;
    if (m_picture && m_pictureWidth == width && m_pictureHeight == height) return true;
    if (m_picture) SDL_DestroyTexture(m_picture);
    m_picture = nullptr;
    if (SDL_RenderTargetSupported(m_renderer)) {
        m_picture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, width, height);
    }
    if (!m_picture) {
        // Drawing goes straight to the window, whole frames only.
        m_targetsFailed = true;
        return false;
    }
    SDL_SetTextureBlendMode(m_picture, SDL_BLENDMODE_NONE);
    m_pictureWidth = width;
    m_pictureHeight = height;
    m_invalid = true;  // a new picture holds nothing yet
    return true;
}

void SdlRenderer::Present() {
    ++m_presentedFrames;
    if (!m_clips.empty()) LUMO_LOG_ERROR("frame ended with clip rectangles still pushed");
    m_clips.clear();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    if (m_surface) {
        if (m_overlay) m_overlay();
        SDL_RenderFlush(m_renderer);
    } else {
        if (m_picture) {
            SDL_SetRenderTarget(m_renderer, nullptr);
            SDL_RenderCopy(m_renderer, m_picture, nullptr, nullptr);
        }
        if (m_overlay) m_overlay();
        SDL_RenderPresent(m_renderer);
    }
    if (++m_framesSincePurge >= kPurgeEveryFrames) {
        m_framesSincePurge = 0;
        DropFreedTextures();
    }
}

std::vector<std::uint8_t> SdlRenderer::ReadPixels() {
    const int w = width(), h = height();
    std::vector<std::uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    SDL_RenderFlush(m_renderer);
    if (m_surface) {
        SDL_LockSurface(m_surface);
        for (int y = 0; y < h; ++y)
            std::copy_n(static_cast<const std::uint8_t*>(m_surface->pixels) + static_cast<size_t>(y) * m_surface->pitch,
                        static_cast<size_t>(w) * 4, pixels.data() + static_cast<size_t>(y) * w * 4);
        SDL_UnlockSurface(m_surface);
    } else if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), w * 4) != 0) {
        LUMO_LOG_ERROR(std::string("SdlRenderer: cannot read pixels: ") + SDL_GetError());
    }
    return pixels;
}

Color32 SdlRenderer::ReadPixel(int x, int y) {
    if (x < 0 || y < 0 || x >= width() || y >= height()) return {};
    SDL_RenderFlush(m_renderer);
    if (m_surface) {
        SDL_LockSurface(m_surface);
        const auto* p = static_cast<const std::uint8_t*>(m_surface->pixels) +
                        static_cast<size_t>(y) * m_surface->pitch + static_cast<size_t>(x) * 4;
        const Color32 c{p[0], p[1], p[2], p[3]};
        SDL_UnlockSurface(m_surface);
        return c;
    }
    std::uint8_t p[4] = {};
    const SDL_Rect r{x, y, 1, 1};
    SDL_RenderReadPixels(m_renderer, &r, SDL_PIXELFORMAT_RGBA32, p, 4);
    return {p[0], p[1], p[2], p[3]};
}

bool SdlRenderer::SavePng(const std::filesystem::path& path) {
    const auto frame = Texture::Create(width(), height(), ReadPixels(), "frame");
    return render::SavePng(*frame, path);
}

}  // namespace platform::render
