#pragma once
// The SDL2 renderer: a window's hardware renderer (vsync), or a software
// renderer drawing into a memory surface, which needs no display and is what
// headless screenshots and pixel tests use. Textures are uploaded on first
// draw and freed when their Texture is gone.
//
// A window renderer keeps each frame's draws as a list and carries them out
// at EndFrame; a frame whose list is the one last shown (same draws, same
// textures, same output size) is neither drawn nor presented. A frame that
// changes a few of the shown draws is drawn again only where they were and
// are (the damaged area, clipped), over the kept picture: a window renderer
// keeps its picture in a target texture, copied to the window to present.
// Draws far apart make damaged areas of their own, each drawn again with only
// the draws that reach it; a frame that adds or drops draws without touching
// a clip is damaged where those draws are. The
// offscreen renderer draws at once, so what is drawn can be read back mid-frame.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/render/IRenderer.h"
#include "platform/render/Sprite.h"

struct SDL_Renderer;
struct SDL_Window;
struct SDL_Surface;
struct SDL_Texture;

namespace platform::render {

struct RectInt;

class SdlRenderer final : public IRenderer {
public:
    // A renderer for the window; falls back to the window's software renderer
    // when no accelerated one is available. Null (logged) on failure.
    static std::unique_ptr<SdlRenderer> CreateForWindow(SDL_Window* window, bool vsync);
    // An offscreen width x height surface with a software renderer.
    static std::unique_ptr<SdlRenderer> CreateOffscreen(int width, int height);
    ~SdlRenderer() override;
    SdlRenderer(const SdlRenderer&) = delete;
    SdlRenderer& operator=(const SdlRenderer&) = delete;

    int width() const override;
    int height() const override;

    void BeginFrame(Color clear) override;
    void DrawSprite(const Sprite& sprite, const SpriteDraw& draw) override;
    void DrawFilledRect(const Rect& rect, Color color) override;
    void DrawTexture(const Texture& texture, const Quad& quad, Color color) override;
    void DrawText(const Texture& text, Vector2 topLeft, Color tint) override;
    void PushClipRect(const Rect& rect) override;
    void PopClipRect() override;
    void EndFrame() override;

    // What has been drawn so far (offscreen: any time; window: before EndFrame
    // presents it). Pixels are RGBA bytes, top row first.
    Color32 ReadPixel(int x, int y);
    std::vector<std::uint8_t> ReadPixels();
    // Writes what has been drawn as a PNG; false (logged) on failure.
    bool SavePng(const std::filesystem::path& path);

    bool offscreen() const { return m_surface != nullptr; }
    // Whether an OpenGL implementation by this name draws on the CPU.
    static bool IsSoftwareRasteriser(std::string_view openGlRenderer);
    // A window renderer drawing in software straight into the window's
    // surface (sending only the areas drawn again to the display).
    bool drawsIntoWindowSurface() const { return m_window != nullptr; }
    // The last EndFrame drew and presented (false: the frame was the one shown).
    bool presentedLastFrame() const { return m_presented; }
    // Frames drawn and presented since the renderer was made.
    long long presentedFrames() const { return m_presentedFrames; }
    // Output pixels the last presented frame drew again (the whole output for
    // a full redraw, less for a damaged area).
    long long lastRedrawnPixels() const { return m_lastRedrawn; }
    // The next frame is drawn and presented even when unchanged (the window
    // was exposed, resized or lost its contents).
    void Invalidate() { m_invalid = true; }
    // An offscreen renderer that keeps frames as a window renderer does
    // (tests of the unchanged-frame skip).
    void KeepFrames() { m_keepFrames = true; }
    SDL_Renderer* native() const { return m_renderer; }
    // Drawn over each frame just before it is presented (a developer panel);
    // while one is set no frame is skipped as unchanged. Null removes it, and
    // the next frame is drawn without it.
    void SetOverlay(std::function<void()> overlay);
    bool hasOverlay() const { return static_cast<bool>(m_overlay); }
    // Uploaded textures still held (tests check that freed ones are dropped).
    size_t cachedTextureCount() const { return m_textures.size(); }

private:
    struct Uploaded {
        SDL_Texture* texture = nullptr;
        std::weak_ptr<const Texture> owner;
    };

    // One draw of a window frame, kept until EndFrame.
    struct Command {
        enum class Kind : std::uint8_t { Sprite, FilledRect, Texture, PushClip, PopClip };
        Kind kind = Kind::FilledRect;
        const Sprite* sprite = nullptr;
        const Texture* texture = nullptr;
        std::uint64_t textureId = 0;  // a texture's pixels never change under one id
        // The texture is kept until the frame is drawn: a caller's may be gone
        // by then (a text's picture the font cache let go of mid-frame).
        std::shared_ptr<const Texture> held;
        RectInt spriteRect;
        SpriteBorder spriteBorder;
        SpriteDraw draw;              // sprites
        Quad quad;                    // textures
        Rect rect;                    // filled rectangles, clips
        Color color;
        // The output pixels a draw may touch (padded); empty for clips.
        Rect bounds;
        bool operator==(const Command& other) const;
    };

    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface);
    bool deferred() const { return m_surface == nullptr || m_keepFrames; }
    void Clear(Color clear);
    void Replay(const Command& command);
    void DrawSpriteNow(const Sprite& sprite, const SpriteDraw& draw);
    void DrawTextureNow(const Texture& texture, const Quad& quad, Color color);
    void PushClipNow(const Rect& rect);
    void PopClipNow();
    void Present();
    // The areas to draw again (m_damageAreas) when this frame changes few of
    // the shown draws; false when the whole frame must be drawn.
    bool FindDamagedAreas(int width, int height);
    static bool IsClip(const Command& c);
    static bool SameDraw(const Command& a, const Command& b);
    static size_t DistanceTo(const std::vector<Command>& list, size_t from, const Command& c);
    void AddDamage(const Rect& bounds);
    // Draws the frame again inside one damaged area, over the kept picture.
    void RedrawArea(const RectInt& area);
    // Where the kept picture lives: true once drawing goes to a picture that
    // survives presenting (the offscreen surface, or the window's target).
    bool KeepsPicture(int width, int height);
    SDL_Texture* Upload(const Texture& texture);
    void DropFreedTextures();
    void ApplyClip();
    void Copy(SDL_Texture* texture, const RectInt& src, const Quad& quad, Color color);
    void CopySliced(SDL_Texture* texture, const Sprite& sprite, const SpriteDraw& draw);
    void CopyTiled(SDL_Texture* texture, const Sprite& sprite, const SpriteDraw& draw);

    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_surface = nullptr;  // owned; null for a window renderer
    std::unordered_map<std::uint64_t, Uploaded> m_textures;
    std::vector<Rect> m_clips;
    int m_framesSincePurge = 0;
    // Window frames: the draws of the frame in progress and of the one shown.
    std::vector<Command> m_frame, m_shown;
    Color m_clear, m_shownClear;
    int m_shownWidth = -1, m_shownHeight = -1;
    bool m_invalid = true;
    std::function<void()> m_overlay;
    bool m_keepFrames = false;
    bool m_presented = false;
    long long m_presentedFrames = 0;
    long long m_lastRedrawn = 0;
    // A window's kept picture (a render target), and whether targets work.
    SDL_Texture* m_picture = nullptr;
    int m_pictureWidth = 0, m_pictureHeight = 0;
    bool m_targetsFailed = false;
    // While a damaged area is drawn again, every clip is cut to it.
    std::optional<Rect> m_damage;
    // This frame's damaged areas, apart from each other (kept for their buffer).
    std::vector<Rect> m_damageAreas;
    std::vector<RectInt> m_damageRects;
    // The last drawn frame was drawn again only in m_damageRects.
    bool m_partial = false;
    // A software window renderer's window: its surface is the kept picture.
    SDL_Window* m_window = nullptr;
};

}  // namespace platform::render
