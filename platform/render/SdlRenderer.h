#pragma once
// The SDL2 renderer: a window's hardware renderer (vsync), or a software
// renderer drawing into a memory surface, which needs no display and is what
// headless screenshots and pixel tests use. Textures are uploaded on first
// draw and freed when their Texture is gone.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/render/IRenderer.h"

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
    SDL_Renderer* native() const { return m_renderer; }
    // Uploaded textures still held (tests check that freed ones are dropped).
    size_t cachedTextureCount() const { return m_textures.size(); }

private:
    struct Uploaded {
        SDL_Texture* texture = nullptr;
        std::weak_ptr<const Texture> owner;
    };

    SdlRenderer(SDL_Renderer* renderer, SDL_Surface* surface);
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
};

}  // namespace platform::render
