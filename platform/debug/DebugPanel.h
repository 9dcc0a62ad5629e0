#pragma once
// The developer panel: lists a DebugOptionSet by category (actions as
// buttons, values as fields) and calls its members. F12 shows and hides it.
//
// With a renderer the panel is drawn with Dear ImGui over that renderer's
// frames (SDL_RenderGeometry, through the SDL-renderer backend), in Noto Sans
// CJK with the Korean glyph ranges, built on first show. While it is shown it
// asks for every frame and takes the pointer and keys that land on it; while
// hidden it draws nothing, asks for no frame and takes no input. Without a
// renderer it is headless: the same state and members, nothing drawn (tests).
//
// One panel per engine; it goes with the engine. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/debug/DebugOptionSet.h"
#include "platform/input/Input.h"

namespace platform {
class Engine;
namespace render {
class SdlRenderer;
}
}  // namespace platform

namespace platform::debug {

class DebugPanel {
public:
    static constexpr KeyCode kToggleKey = KeyCode::F12;

    // Installs the panel on `engine` (made current); installing twice keeps
    // the first. `renderer` (may be null: headless) must outlive the engine.
    static DebugPanel& Install(Engine& engine, render::SdlRenderer* renderer);
    // The panel of `engine`; null when none was installed.
    static DebugPanel* Find(const Engine& engine);
    // The panel of the current engine, or null.
    static DebugPanel* Current();

    ~DebugPanel();
    DebugPanel(const DebugPanel&) = delete;
    DebugPanel& operator=(const DebugPanel&) = delete;

    // The options object the panel lists (the panel keeps it).
    void SetOptions(std::shared_ptr<DebugOptionSet> options);
    DebugOptionSet* options() const { return m_options.get(); }

    bool shown() const { return m_shown; }
    void Show(bool show);
    void Toggle() { Show(!m_shown); }
    bool headless() const { return m_renderer == nullptr; }

    // Names raised by the options' change notification, oldest first.
    const std::vector<std::string>& changes() const { return m_changes; }

    // Where the panel and one member's widget were drawn in the last frame,
    // in screen pixels from the bottom-left (a person's tap lands there);
    // none while hidden, headless, or before the member was drawn.
    std::optional<Rect> PanelRect() const;
    std::optional<Rect> ItemRect(std::string_view name) const;
    // The glyph ranges of the panel's font hold Hangul syllables (false until
    // first shown, or when no CJK font was found).
    bool koreanFontLoaded() const { return m_koreanFont; }

private:
    DebugPanel(Engine& engine, render::SdlRenderer* renderer);
    void OnInput();
    void Draw();
    void DrawMembers();
    bool EnsureContext();
    void ReleaseContext();
    Rect ToScreen(Rect topLeft) const;

    Engine* m_engine = nullptr;
    render::SdlRenderer* m_renderer = nullptr;
    std::shared_ptr<DebugOptionSet> m_options;
    std::vector<std::string> m_changes;
    bool m_shown = false;
    bool m_koreanFont = false;
    bool m_contextReady = false;
    bool m_pendingRelease = false;   // a tap's press shown this frame, its release the next
    Vector2 m_tapPosition;
    // This frame's input as it was before the panel withheld its part.
    struct FrameInput {
        bool down = false, up = false, held = false, secondHeld = false;
        Vector2 position, pressPosition;
        float wheel = 0;
        std::string text;
        std::vector<KeyCode> keys;  // held or pressed
    } m_input;
    float m_baseFontPixels = 0;
    // Top-left pixel rectangles of the last drawn frame.
    std::optional<Rect> m_panelRect;
    std::unordered_map<std::string, Rect> m_itemRects;
    int m_inputHook = 0;
    struct ImGuiState;
    std::unique_ptr<ImGuiState> m_imgui;
};

}  // namespace platform::debug
