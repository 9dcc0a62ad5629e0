/*
 * Draws sprites, textures and filled rectangles through SDL2, into a window or an offscreen
 * surface. While deferred() holds, the public draw and clip calls only add commands to m_frame;
 * EndFrame compares that list with m_shown, the frame on display, and then skips the frame,
 * redraws the damaged areas or replays the whole list. Otherwise each call goes straight to SDL.
 * Both ways end in the same "Now" methods and the Copy helpers, which share the texture cache and
 * the clip stack. A frame is BeginFrame, draws with paired clip pushes and pops, then EndFrame,
 * which passes its result to Present.
 */
#include "platform/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/render/ImageFile.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/Sprite.h"
#include "platform/render/Texture.h"

namespace platform::render {

namespace {

// Counted in presented frames, so the purge does not advance while EndFrame skips unchanged
// frames.
constexpr int kPurgeEveryFrames = 120;

// Clamps before scaling, so a colour part outside 0 to 1 cannot wrap round in the byte: 1.2 gives
// 255, -0.1 gives 0, and 0.5 gives 127.5, rounded to 128.
Uint8 ToByte(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); }

SDL_RendererFlip FlipOf(bool x, bool y) {
    return static_cast<SDL_RendererFlip>((x ? SDL_FLIP_HORIZONTAL : 0) | (y ? SDL_FLIP_VERTICAL : 0));
}

// The output pixels a draw may touch, padded for filtering and rounding.
Rect BoundsOf(const Quad& quad) {
    float hw = std::fabs(quad.size.x) * 0.5f, hh = std::fabs(quad.size.y) * 0.5f;
    // A turned quad is bounded by the circle through its corners, whatever the angle: a 30 by 40
    // quad has half sizes 15 and 20, so a radius of 25, and with the padding its bounds are 54 by
    // 54.
    if (quad.rotation != 0.0f) hw = hh = std::sqrt(hw * hw + hh * hh);
    constexpr float kPad = 2;
    return Rect{quad.center.x - hw - kPad, quad.center.y - hh - kPad, 2 * (hw + kPad), 2 * (hh + kPad)};
}

// The comparisons are strict, so rectangles that only share an edge do not overlap: one spanning 0
// to 10 and one starting at 10 stay separate damage areas.
bool Overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

Rect Union(const Rect& a, const Rect& b) {
    const float x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const float x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

float Area(const Rect& r) { return r.width * r.height; }

// Rotates an offset (y down) counter-clockwise as seen on screen.
Vector2 RotateOnScreen(Vector2 v, float degrees) {
    const float a = degrees * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(a), s = std::sin(a);
    // With y pointing down, the signs of the sine terms are the reverse of the textbook form: (1,
    // 0) turned by 90 degrees becomes (0, -1), which is upwards on screen.
    return {v.x * c + v.y * s, -v.x * s + v.y * c};
}

}  // namespace

namespace {

// The name of the OpenGL implementation behind a renderer, or empty when the
// renderer is not an OpenGL one. Read while the renderer's context is the
// current one (right after it is made).
std::string OpenGlRendererName(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name) return {};
    // Comparing six letters accepts the OpenGL ES drivers too, whose SDL names begin the same way.
    if (std::string_view(info.name).substr(0, 6) != "opengl") return {};
    using GetString = const unsigned char* (*)(unsigned int);
    // The function is looked up at run time through SDL, so this code needs no OpenGL library at
    // link time; a failed lookup ends in an empty name.
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    constexpr unsigned int kRendererName = 0x1F01;
    const unsigned char* name = getString ? getString(kRendererName) : nullptr;
    return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

}  // namespace

// Looks for the names anywhere in the string, with case counting, because drivers add details
// around them. An empty string matches none, so a renderer that is not OpenGL is kept by
// CreateForWindow.
bool SdlRenderer::IsSoftwareRasteriser(std::string_view openGlRenderer) {
    for (std::string_view known : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
        if (openGlRenderer.find(known) != std::string_view::npos) return true;
    return false;
}

// Tries the accelerated renderer first and SDL's software one last, and returns null only when no
// renderer can be made. The window stays the caller's: the destructor destroys the renderer but
// not the window.
std::unique_ptr<SdlRenderer> SdlRenderer::CreateForWindow(SDL_Window* window, bool vsync) {
    if (!window) {
        LUMO_LOG_ERROR("SdlRenderer: no window");
        return nullptr;
    }
    Uint32 flags = SDL_RENDERER_ACCELERATED | (vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    // OpenGL drawn by the CPU (Mesa's rasteriser, under a virtual display)
    // costs far more than SDL's own software renderer drawing straight into
    // the window's surface, which can also send only the changed areas to
    // the display; that one is used instead when it can be made.
    if (renderer) {
        const std::string gl = OpenGlRendererName(renderer);
        if (IsSoftwareRasteriser(gl)) {
            // SDL allows one renderer per window, so the first must be gone before the second is
            // made. That is also why a failure below has to create the accelerated one again
            // instead of keeping it.
            SDL_DestroyRenderer(renderer);
            // The window's surface in memory the display reads from, never a
            // texture of another renderer (the environment may still say otherwise).
            SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
            renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
            if (renderer) LUMO_LOG_INFO("SdlRenderer: OpenGL is drawn in software (" + gl + "); drawing into the window's surface");
            else renderer = SDL_CreateRenderer(window, -1, flags);
        }
    }
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        LUMO_LOG_ERROR(std::string("SdlRenderer: cannot create a renderer: ") + SDL_GetError());
        return nullptr;
    }
    auto self = std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, nullptr));
    SDL_RendererInfo info{};
    // m_window is set only for a software renderer, whichever way it was chosen. It tells
    // KeepsPicture that the last frame survives in the window's surface, and tells Present to send
    // that surface instead of calling SDL_RenderPresent.
    if (SDL_GetRendererInfo(renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0)
        self->m_window = window;
    return self;
}

std::unique_ptr<SdlRenderer> SdlRenderer::CreateOffscreen(int width, int height) {
    // Sizes below 1 are raised to 1, so a zero or negative request still gives a usable surface.
    // RGBA32 means the bytes lie in memory as red, green, blue, alpha on any machine, which
    // ReadPixels and ReadPixel rely on.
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
    // The new object takes over both the renderer and the surface; until here a failure has to
    // free the surface by hand.
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(renderer, surface));
}

SdlRenderer::SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface) : m_renderer(renderer), m_surface(surface) {
    // Blending is the standing state for filled rectangles. RedrawArea switches it off for a
    // moment and must put it back.
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
}

SdlRenderer::~SdlRenderer() {
    // The order matters: destroying a renderer also frees its textures, so they go first while
    // their pointers are valid, and the surface goes last because the renderer draws into it.
    for (auto& [id, uploaded] : m_textures) SDL_DestroyTexture(uploaded.texture);
    if (m_picture) SDL_DestroyTexture(m_picture);
    SDL_DestroyRenderer(m_renderer);
    if (m_surface) SDL_FreeSurface(m_surface);
}

// Asks SDL on each call, so a resized window is noticed by the size checks in EndFrame. The size
// is in output pixels, which can differ from the window's size on a high-density display.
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
    // Nothing reaches SDL here. The list may still hold an older frame, swapped in by EndFrame,
    // and is emptied while its storage is used again.
    if (deferred()) {
        m_frame.clear();
        m_clear = clear;
        return;
    }
    Clear(clear);
}

void SdlRenderer::Clear(Color clear) {
    // Clips left from earlier drawing are dropped together with SDL's own clip, so the stack and
    // SDL's state agree when the new frame starts.
    m_clips.clear();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    SDL_SetRenderDrawColor(m_renderer, ToByte(clear.r), ToByte(clear.g), ToByte(clear.b), ToByte(clear.a));
    SDL_RenderClear(m_renderer);
}

// Returns the SDL copy of a texture, made on first use and kept by texture id; null means draw
// nothing. Pixels are sent only on a miss, so pixels changed under the same id would not appear.
// The cache owns the result and callers must not destroy it.
SDL_Texture* SdlRenderer::Upload(const Texture& texture) {
    if (texture.width() <= 0 || texture.height() <= 0) return nullptr;
    if (auto it = m_textures.find(texture.id()); it != m_textures.end()) return it->second.texture;
    SDL_Texture* uploaded = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                              texture.width(), texture.height());
    if (!uploaded) {
        LUMO_LOG_ERROR("SdlRenderer: cannot upload texture '" + texture.name() + "': " + SDL_GetError());
        return nullptr;
    }
    // The last argument is the length of a row in bytes: four per pixel with no padding between
    // rows.
    SDL_UpdateTexture(uploaded, nullptr, texture.pixels().data(), texture.width() * 4);
    SDL_SetTextureBlendMode(uploaded, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(uploaded, texture.linearFilter() ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    // The weak reference lets the cache see when the texture is gone without keeping it alive. A
    // texture not owned by a shared pointer counts as expired, so it is dropped at the next purge
    // and uploaded again when drawn.
    m_textures[texture.id()] = {uploaded, texture.weak_from_this()};
    return uploaded;
}

void SdlRenderer::DropFreedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (it->second.owner.expired()) {
            SDL_DestroyTexture(it->second.texture);
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns.
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

// The one place where textured draws reach SDL. Empty sources, zero sizes and fully transparent
// colours are dropped here, so callers such as CopySliced may pass empty cells without checking.
void SdlRenderer::Copy(SDL_Texture* texture, const RectInt& src, const Quad& quad, Color color) {
    if (src.width <= 0 || src.height <= 0 || quad.size.x == 0 || quad.size.y == 0 || color.a <= 0) return;
    const SDL_Rect source{src.x, src.y, src.width, src.height};
    // A negative size is a mirror, as a negative scale would be.
    const bool flipX = quad.flipX != (quad.size.x < 0), flipY = quad.flipY != (quad.size.y < 0);
    const float w = std::fabs(quad.size.x), h = std::fabs(quad.size.y);
    const SDL_FRect dest{quad.center.x - w * 0.5f, quad.center.y - h * 0.5f, w, h};
    // The colour and alpha factors stay on the SDL texture, which is shared by every draw that
    // uses it, so both are set for each copy.
    SDL_SetTextureColorMod(texture, ToByte(color.r), ToByte(color.g), ToByte(color.b));
    SDL_SetTextureAlphaMod(texture, ToByte(color.a));
    // SDL turns clockwise and quads turn counter-clockwise, hence the minus. The null point means
    // turning about the middle of the destination.
    SDL_RenderCopyExF(m_renderer, texture, &source, &dest, -quad.rotation, nullptr, FlipOf(flipX, flipY));
}

void SdlRenderer::DrawSprite(const Sprite& sprite, const SpriteDraw& draw) {
    if (!sprite.texture) return;
    if (deferred()) {
        Command& c = m_frame.emplace_back();
        c.kind = Command::Kind::Sprite;
        // Replay reads the sprite through this pointer, so the Sprite must still exist when
        // EndFrame runs.
        c.sprite = &sprite;
        c.texture = sprite.texture.get();
        c.held = sprite.texture;
        // A pointer alone cannot tell a texture from a later one placed at the same address; the
        // id can.
        c.textureId = sprite.texture->id();
        // Copies for comparison only: the sprite is otherwise compared by address, so a rectangle
        // or border changed in place would go unnoticed.
        c.spriteRect = sprite.rect;
        c.spriteBorder = sprite.border;
        c.draw = draw;
        c.bounds = BoundsOf(draw.quad);
        return;
    }
    DrawSpriteNow(sprite, draw);
}

void SdlRenderer::DrawSpriteNow(const Sprite& sprite, const SpriteDraw& draw) {
    SDL_Texture* texture = Upload(*sprite.texture);
    if (!texture) return;
    // A sliced sprite without borders has nothing to keep unstretched and falls through to the
    // plain copy.
    if (draw.mode == SpriteDrawMode::Sliced && !sprite.border.IsZero()) return CopySliced(texture, sprite, draw);
    // CopyTiled divides by the tile size and steps by it until it passes the edge, so zero or
    // negative sizes must not get there; they are drawn as one plain copy.
    if (draw.mode == SpriteDrawMode::Tiled && draw.tileSize.x > 0 && draw.tileSize.y > 0)
        return CopyTiled(texture, sprite, draw);
    const Rect& uv = draw.uv;
    // The uv values are fractions of the sprite's own rectangle, not of the whole texture: with
    // the rectangle at x 100 and 64 wide, uv.x 0.25 and uv.width 0.5 select 32 pixels from x 116.
    const RectInt src{sprite.rect.x + static_cast<int>(std::lround(uv.x * sprite.rect.width)),
                      sprite.rect.y + static_cast<int>(std::lround(uv.y * sprite.rect.height)),
                      static_cast<int>(std::lround(uv.width * sprite.rect.width)),
                      static_cast<int>(std::lround(uv.height * sprite.rect.height))};
    Copy(texture, src, draw.quad, draw.color);
}

// Cuts the sprite into nine cells: corners keep their scaled border size, edges stretch one way
// and the middle both ways. borderScale affects the output sizes only; the source cuts stay at the
// border's own pixels.
void SdlRenderer::CopySliced(SDL_Texture* texture, const Sprite& sprite, const SpriteDraw& draw) {
    const RectInt& r = sprite.rect;
    const SpriteBorder& b = sprite.border;
    const float w = std::fabs(draw.quad.size.x), h = std::fabs(draw.quad.size.y);
    // Output size of each border; both sides shrink together when they would overlap.
    float left = b.left * draw.borderScale, right = b.right * draw.borderScale;
    float top = b.top * draw.borderScale, bottom = b.bottom * draw.borderScale;
    if (left + right > w && left + right > 0) {
        // Borders of 30 and 10 in a width of 20 give k = 0.5, so they become 15 and 5. The middle
        // column is then 0 wide and Copy skips it.
        const float k = w / (left + right);
        left *= k, right *= k;
    }
    if (top + bottom > h && top + bottom > 0) {
        const float k = h / (top + bottom);
        top *= k, bottom *= k;
    }
    // A flipped sprite mirrors the layout of its cells as well as each cell.
    const bool flipX = draw.quad.flipX, flipY = draw.quad.flipY;
    // After the swap, left and right name sides of the output. The source cuts below are not
    // swapped; the loop pairs them through the mirrored index.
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
            // With flipX, source column 0 goes to output column 2, whose width is the left
            // border's thanks to the swap above.
            const int c = flipX ? 2 - col : col, rw = flipY ? 2 - row : row;
            const float cx0 = dstX[c], cx1 = dstX[c + 1], cy0 = dstY[rw], cy1 = dstY[rw + 1];
            // The cell's middle measured from the middle of the quad: in a width of 100, a cell
            // from 0 to 10 has its middle at 5, which is -45.
            const Vector2 local{(cx0 + cx1) * 0.5f - w * 0.5f, (cy0 + cy1) * 0.5f - h * 0.5f};
            Quad cell;
            // Moving each cell's centre round the quad's centre, and letting Copy turn the cell
            // about its own, turns all nine together as one picture.
            cell.center = draw.quad.center + RotateOnScreen(local, draw.quad.rotation);
            cell.size = {cx1 - cx0, cy1 - cy0};
            cell.rotation = draw.quad.rotation;
            cell.flipX = flipX;
            cell.flipY = flipY;
            Copy(texture, src, cell, draw.color);
        }
    }
}

// Repeats the sprite from the area's top left corner. Tiles are always drawn at full size, and the
// clip cuts those that cross the edge: in a width of 100, tiles of 30 start at 0, 30, 60 and 90,
// and the last shows 10 pixels.
void SdlRenderer::CopyTiled(SDL_Texture* texture, const Sprite& sprite, const SpriteDraw& draw) {
    const float w = std::fabs(draw.quad.size.x), h = std::fabs(draw.quad.size.y);
    const Rect area{draw.quad.center.x - w * 0.5f, draw.quad.center.y - h * 0.5f, w, h};
    PushClipNow(area);
    // Only the tiles inside the clip (the damaged area when one is drawn
    // again): a tile outside it would draw nothing.
    // The clip is widened to the whole pixels it touches, and one more.
    const Rect clip = m_damage ? IntersectRects(m_clips.back(), *m_damage) : m_clips.back();
    const float top = std::floor(clip.y) - 1, left = std::floor(clip.x) - 1;
    const float bottom = std::min(area.y + area.height, std::ceil(clip.y + clip.height) + 1);
    const float right = std::min(area.x + area.width, std::ceil(clip.x + clip.width) + 1);
    // Each tile's place is worked out from its row and column, the same
    // however many tiles are skipped.
    const int firstRow = std::max(0, static_cast<int>(std::floor((top - area.y) / draw.tileSize.y)));
    // For an area at x 0, tiles of 30 and a clip starting at 95, left is 94 and the first column
    // is 3, at x 90. The lower limit of 0 is for a clip edge that, once widened, lies before the
    // area.
    const int firstColumn = std::max(0, static_cast<int>(std::floor((left - area.x) / draw.tileSize.x)));
    for (int row = firstRow;; ++row) {
        const float y = area.y + static_cast<float>(row) * draw.tileSize.y;
        if (y >= bottom) break;
        for (int column = firstColumn;; ++column) {
            const float x = area.x + static_cast<float>(column) * draw.tileSize.x;
            if (x >= right) break;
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
    // Checked before recording, so an invisible rectangle takes no place in the list and causes no
    // damage.
    if (rect.width <= 0 || rect.height <= 0 || color.a <= 0) return;
    if (deferred()) {
        Command& c = m_frame.emplace_back();
        c.kind = Command::Kind::FilledRect;
        c.rect = rect;
        c.color = color;
        // One pixel of margin on each side covers edges that round outwards.
        c.bounds = Rect{rect.x - 1, rect.y - 1, rect.width + 2, rect.height + 2};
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
        c.held = texture.weak_from_this().lock();
        c.textureId = texture.id();
        c.quad = quad;
        c.color = color;
        c.bounds = BoundsOf(quad);
        return;
    }
    DrawTextureNow(texture, quad, color);
}

void SdlRenderer::DrawTextureNow(const Texture& texture, const Quad& quad, Color color) {
    SDL_Texture* uploaded = Upload(texture);
    if (!uploaded) return;
    Copy(uploaded, RectInt{0, 0, texture.width(), texture.height()}, quad, color);
}

// Goes through DrawTexture, so text is recorded and compared like any other texture draw.
void SdlRenderer::DrawText(const Texture& text, Vector2 topLeft, Color tint) {
    const float w = static_cast<float>(text.width()), h = static_cast<float>(text.height());
    Quad quad;
    // Whole pixels keep glyphs sharp.
    quad.center = {std::round(topLeft.x) + w * 0.5f, std::round(topLeft.y) + h * 0.5f};
    quad.size = {w, h};
    DrawTexture(text, quad, tint);
}

// Hands the current clip to SDL. It must run after each change to m_clips or m_damage that drawing
// depends on, as SDL knows nothing of either.
void SdlRenderer::ApplyClip() {
    if (m_clips.empty() && !m_damage) {
        SDL_RenderSetClipRect(m_renderer, nullptr);
        return;
    }
    const Rect c = m_clips.empty() ? *m_damage : m_damage ? IntersectRects(m_clips.back(), *m_damage) : m_clips.back();
    // Rounded outwards, so partly covered pixels are kept: x 10.2 with width 5.5 ends at 15.7 and
    // gives pixels 10 to 16.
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
        // A clip has no place of its own. RedrawArea replays clips without looking at their
        // bounds, and FindDamagedAreas never adds them as damage.
        c.bounds = {};
        return;
    }
    PushClipNow(rect);
}

void SdlRenderer::PushClipNow(const Rect& rect) {
    // Each entry is stored already cut to the one below, so the top alone is the whole clip, and a
    // pop restores the previous one without working anything out again.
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
    // For recorded commands this is found during the replay in EndFrame, not at the call that
    // caused it.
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

// The held reference and the bounds are left out because they follow from fields that are
// compared. Numbers must match exactly, so even a tiny move counts as a change.
bool SdlRenderer::Command::operator==(const Command& o) const {
    return kind == o.kind && sprite == o.sprite && texture == o.texture && textureId == o.textureId &&
           spriteRect == o.spriteRect && spriteBorder == o.spriteBorder && SameQuad(draw.quad, o.draw.quad) &&
           draw.color == o.draw.color && draw.mode == o.draw.mode && draw.borderScale == o.draw.borderScale &&
           draw.tileSize == o.draw.tileSize && draw.uv == o.draw.uv && SameQuad(quad, o.quad) && rect == o.rect &&
           color == o.color;
}

// Calls the "Now" forms on purpose: the public ones would record again, growing m_frame while
// EndFrame is walking through it.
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
    const bool kept = KeepsPicture(w, h) && !((m_surface || m_window) && m_overlay);
    // KeepsPicture has to run before this line, because it sets m_invalid when it makes a new,
    // empty picture. Read earlier, the flag would let an unchanged frame be taken from that
    // picture.
    const bool same = !m_invalid && w == m_shownWidth && h == m_shownHeight && m_clear == m_shownClear &&
                      m_frame == m_shown;
    // An overlay is drawn over every frame, so none is skipped while it is set.
    m_presented = !same || m_overlay;
    if (!m_presented) return;
    // Only reached with an overlay set, since an unchanged frame without one has already returned.
    if (same && kept && m_picture) {
        m_lastRedrawn = 0;  // the kept picture is the frame: copied, overlaid, presented
        Present();
        return;
    }
    // A kept picture of this size that shows the last frame is drawn again
    // only where draws changed.
    const bool damaged = kept && !m_invalid && w == m_shownWidth && h == m_shownHeight && m_clear == m_shownClear &&
                         FindDamagedAreas(w, h);
    // Drawing goes into the kept picture from here until Present switches back to the window.
    if (m_picture) SDL_SetRenderTarget(m_renderer, m_picture);
    m_partial = damaged;
    if (damaged) {
        m_lastRedrawn = 0;
        for (const RectInt& area : m_damageRects) {
            RedrawArea(area);
            m_lastRedrawn += static_cast<long long>(area.width) * area.height;
        }
    } else {
        Clear(m_clear);
        m_lastRedrawn = static_cast<long long>(w) * h;
        for (const Command& command : m_frame) Replay(command);
    }
    // Swapped only after the comparison and the replay, which need both lists as they were. When
    // the frames are equal, m_shown already holds the right commands.
    if (!same) m_frame.swap(m_shown);
    m_shownClear = m_clear;
    m_shownWidth = w;
    m_shownHeight = h;
    m_invalid = false;
    Present();
}

void SdlRenderer::SetOverlay(std::function<void()> overlay) {
    m_overlay = std::move(overlay);
    // Forces a full redraw, so what an earlier overlay drew into a surface is wiped when it is
    // replaced or removed.
    m_invalid = true;
}

// Adds a draw's place to the damaged areas: merged with every area it
// overlaps, so the areas stay apart; past the most areas kept, the new one
// joins the area it grows least.
void SdlRenderer::AddDamage(const Rect& bounds) {
    constexpr size_t kMostAreas = 8;
    Rect area = bounds;
    // With areas 0 to 10 and 20 to 30 on one row, a new one from 8 to 22 takes in the first and
    // becomes 0 to 22, then takes in the second and ends as 0 to 30.
    for (size_t i = 0; i < m_damageAreas.size();) {
        if (Overlap(m_damageAreas[i], area)) {
            area = Union(area, m_damageAreas[i]);
            m_damageAreas[i] = m_damageAreas.back();
            m_damageAreas.pop_back();
            i = 0;  // the grown area may now reach one already passed
        } else {
            ++i;
        }
    }
    if (m_damageAreas.size() < kMostAreas) {
        m_damageAreas.push_back(area);
        return;
    }
    size_t best = 0;
    float growth = 0;
    for (size_t i = 0; i < m_damageAreas.size(); ++i) {
        // Growth is the extra area of the joined rectangle, empty space between the two included,
        // so near neighbours are preferred to distant ones.
        const float g = Area(Union(m_damageAreas[i], area)) - Area(m_damageAreas[i]);
        if (i == 0 || g < growth) best = i, growth = g;
    }
    const Rect joined = Union(m_damageAreas[best], area);
    m_damageAreas[best] = m_damageAreas.back();
    m_damageAreas.pop_back();
    // The joined area may overlap others, so it goes through the merging again. One area was just
    // removed, so the second call has room and does not recurse further.
    AddDamage(joined);
}

bool SdlRenderer::IsClip(const Command& c) {
    return c.kind == Command::Kind::PushClip || c.kind == Command::Kind::PopClip;
}

// The same draw, changed (moved, faded, another part of its picture).
bool SdlRenderer::SameDraw(const Command& a, const Command& b) {
    return a.kind == b.kind && a.sprite == b.sprite && a.texture == b.texture;
}

// How far past `from` a draw equal to `c` comes in `list`, within a few
// draws; 0 when none does.
size_t SdlRenderer::DistanceTo(const std::vector<Command>& list, size_t from, const Command& c) {
    constexpr size_t kLookAhead = 8;
    // Starts at 1 because the caller has already found the draws at `from` to differ. The short
    // limit keeps the comparison cheap for long lists, at the price of more damage after larger
    // insertions.
    for (size_t k = 1; k <= kLookAhead && from + k < list.size(); ++k)
        if (list[from + k] == c) return k;
    return 0;
}

// Fills m_damageRects with whole-pixel areas and returns whether redrawing just those is possible
// and worthwhile. On false the rectangles may be incomplete and must not be used; EndFrame then
// clears m_partial.
bool SdlRenderer::FindDamagedAreas(int width, int height) {
    m_damageAreas.clear();
    m_damageRects.clear();
    // The two lists side by side, in order: equal draws pair up; a changed
    // draw, or one added or dropped, damages its places. A pixel outside
    // them sees the same draws in the same order as the picture shown. Clips
    // must pair up, as a changed clip changes every draw under it.
    size_t i = 0, j = 0;
    const size_t n = m_frame.size(), m = m_shown.size();
    while (i < n && j < m) {
        const Command& now = m_frame[i];
        const Command& shown = m_shown[j];
        if (now == shown) {
            ++i, ++j;
            continue;
        }
        if (IsClip(now) || IsClip(shown)) return false;
        // For shown A B C and new A X B C, X meets B: B comes one further on in the new list, so
        // added is 1. X is damaged alone, and B and C pair up again instead of all counting as
        // changed.
        const size_t added = SameDraw(now, shown) ? 0 : DistanceTo(m_frame, i, shown);
        const size_t dropped = SameDraw(now, shown) ? 0 : DistanceTo(m_shown, j, now);
        if (added > 0 && (dropped == 0 || added <= dropped)) {
            for (const size_t end = i + added; i < end; ++i) {
                if (IsClip(m_frame[i])) return false;
                AddDamage(m_frame[i].bounds);
            }
        } else if (dropped > 0) {
            for (const size_t end = j + dropped; j < end; ++j) {
                if (IsClip(m_shown[j])) return false;
                AddDamage(m_shown[j].bounds);
            }
        } else {
            // Both places are needed: the old one to bring back what lay under the draw, the new
            // one to show it.
            AddDamage(shown.bounds);
            AddDamage(now.bounds);
            ++i, ++j;
        }
    }
    for (; i < n; ++i) {
        if (IsClip(m_frame[i])) return false;
        AddDamage(m_frame[i].bounds);
    }
    for (; j < m; ++j) {
        if (IsClip(m_shown[j])) return false;
        AddDamage(m_shown[j].bounds);
    }
    // Kept in long long, as is the comparison below, so large outputs do not overflow an int.
    long long total = 0;
    for (const Rect& a : m_damageAreas) {
        // Rounding outwards can make two separate areas share a pixel: ones ending at 10.4 and
        // starting at 10.6 both cover pixel 10. It is then drawn twice with the same result, since
        // RedrawArea fills before it draws.
        const int left = std::max(0, static_cast<int>(std::floor(a.x)));
        const int top = std::max(0, static_cast<int>(std::floor(a.y)));
        const int right = std::min(width, static_cast<int>(std::ceil(a.x + a.width)));
        const int bottom = std::min(height, static_cast<int>(std::ceil(a.y + a.height)));
        if (right <= left || bottom <= top) continue;  // off the output
        m_damageRects.push_back({left, top, right - left, bottom - top});
        total += static_cast<long long>(right - left) * (bottom - top);
    }
    // Past half the output a whole redraw costs about the same.
    return total * 2 <= static_cast<long long>(width) * height;
}

void SdlRenderer::RedrawArea(const RectInt& area) {
    const Rect damage{static_cast<float>(area.x), static_cast<float>(area.y), static_cast<float>(area.width),
                      static_cast<float>(area.height)};
    // While this is set, ApplyClip cuts every clip to the area, so replayed pushes and pops cannot
    // let a draw out of it.
    m_damage = damage;
    m_clips.clear();
    ApplyClip();
    // Clearing ignores the clip: the damaged area is filled instead.
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, ToByte(m_clear.r), ToByte(m_clear.g), ToByte(m_clear.b), ToByte(m_clear.a));
    const SDL_Rect fill{area.x, area.y, area.width, area.height};
    SDL_RenderFillRect(m_renderer, &fill);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_BLEND);
    // Draws that do not reach the area leave it as it is.
    for (const Command& command : m_frame)
        if (IsClip(command) || Overlap(command.bounds, damage))
            Replay(command);
    // Left set, it would confine the next full redraw to this area. SDL's own clip remains until
    // the next area or Present changes it.
    m_damage.reset();
}

// Tells whether the last frame is still there to be drawn over, and makes or resizes the picture
// when a window's renderer needs one. It therefore changes m_picture and m_invalid besides
// answering.
bool SdlRenderer::KeepsPicture(int width, int height) {
    // The offscreen surface, or the window's own surface a software renderer
    // draws into, holds the last frame until it is drawn over.
    if (m_surface || m_window) return true;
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
    // The picture is copied to the window as it is, with its alpha not blended against what the
    // window held.
    SDL_SetTextureBlendMode(m_picture, SDL_BLENDMODE_NONE);
    m_pictureWidth = width;
    m_pictureHeight = height;
    m_invalid = true;  // a new picture holds nothing yet
    return true;
}

void SdlRenderer::Present() {
    ++m_presentedFrames;
    // An unmatched push is reported and dropped, so it cannot narrow the overlay or the next
    // frame.
    if (!m_clips.empty()) LUMO_LOG_ERROR("frame ended with clip rectangles still pushed");
    m_clips.clear();
    SDL_RenderSetClipRect(m_renderer, nullptr);
    if (m_surface) {
        if (m_overlay) m_overlay();
        // SDL may queue draws; flushing puts them in the surface before anyone reads it.
        SDL_RenderFlush(m_renderer);
    } else if (m_window) {
        if (m_overlay) m_overlay();
        // Must come before the surface is sent, or queued draws would be missing from the display.
        SDL_RenderFlush(m_renderer);
        // Only the areas drawn again are sent to the display.
        constexpr size_t kMostSent = 8;
        SDL_Rect sent[kMostSent];
        int count = 0;
        // The limit equals the most areas AddDamage keeps, so damage always fits the array. With
        // every change off the output the count is 0 and nothing is sent.
        if (m_partial && m_damageRects.size() <= kMostSent) {
            for (const RectInt& r : m_damageRects) sent[count++] = SDL_Rect{r.x, r.y, r.width, r.height};
            if (count > 0) SDL_UpdateWindowSurfaceRects(m_window, sent, count);
        } else {
            SDL_UpdateWindowSurface(m_window);
        }
    } else {
        if (m_picture) {
            // The window must be the target before the copy. The overlay follows the copy, so it
            // lands on the window and never in the kept picture.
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

// Returns rows from the top, four bytes per pixel, without padding. Commands still waiting in
// m_frame are not included, as they reach SDL only in EndFrame. If SDL cannot read the pixels, the
// error is logged and the buffer is returned all the same.
std::vector<std::uint8_t> SdlRenderer::ReadPixels() {
    const int w = width(), h = height();
    std::vector<std::uint8_t> pixels(static_cast<size_t>(w) * h * 4);
    SDL_RenderFlush(m_renderer);
    if (m_surface) {
        SDL_LockSurface(m_surface);
        // Copied row by row because the surface's pitch may be longer than the width times four.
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
    // A position outside the output gives a default colour, and keeps the pointer arithmetic below
    // inside the surface.
    if (x < 0 || y < 0 || x >= width() || y >= height()) return {};
    SDL_RenderFlush(m_renderer);
    if (m_surface) {
        SDL_LockSurface(m_surface);
        const auto* p = static_cast<const std::uint8_t*>(m_surface->pixels) +
                        static_cast<size_t>(y) * m_surface->pitch + static_cast<size_t>(x) * 4;
        // The bytes are copied before unlocking, since the pixel pointer should not be used
        // afterwards.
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
    // The namespace has to be written out: inside the class, the plain name would find this method
    // instead of the free function.
    return render::SavePng(*frame, path);
}

}  // namespace platform::render
