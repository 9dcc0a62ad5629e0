/*
 * Draws a Dear ImGui window over a renderer's frames and turns clicks and edits into calls on the
 * members of a DebugOptionSet. Each frame OnInput copies the input into m_input and then withholds
 * the panel's share from the game; Draw, called as the renderer's overlay, feeds that copy to
 * ImGui, builds the widgets and records their rectangles. OnInput tests the pointer against the
 * window rectangle of the previous drawing, so the two depend on each other across frames. The
 * ImGui context is built by the first Draw and released in the destructor.
 */
#include "platform/debug/DebugPanel.h"

#include <imgui.h>
#include <imgui_impl_sdlrenderer.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Screen.h"
#include "platform/render/FontLibrary.h"
#include "platform/render/SdlRenderer.h"
#include "platform/scene/Engine.h"

namespace platform::debug {

namespace {

// Plain pointers that own nothing. The panel's constructor adds its entry and its destructor
// removes it, so Find does not return a panel that is gone.
struct Entry {
    const Engine* engine;
    DebugPanel* panel;
};

std::vector<Entry>& Registry() {
    static std::vector<Entry> registry;
    return registry;
}

// The keys the panel's fields use.
constexpr KeyCode kPanelKeys[] = {KeyCode::Tab,  KeyCode::LeftArrow, KeyCode::RightArrow, KeyCode::UpArrow,
                                  KeyCode::DownArrow, KeyCode::Home,  KeyCode::End,       KeyCode::Delete,
                                  KeyCode::Backspace, KeyCode::Space, KeyCode::Return,    KeyCode::Escape};

// The Korean face of a Noto Sans CJK collection.
constexpr int kKoreanFaceInCollection = 1;

// Returns the first candidate that is a regular file, so the order of cjkRegular is the order of
// preference. The error_code overload makes a path that cannot be examined count as absent instead
// of throwing. An empty path means none was found.
std::filesystem::path KoreanFontFile() {
    std::error_code ec;
    for (const auto& path : render::FontFiles::Default().cjkRegular)
        if (std::filesystem::is_regular_file(path, ec)) return path;
    return {};
}

// Font pixels for a screen: readable on a phone-shaped window and a large one.
float FontPixelsFor(int width, int height) {
    // The shorter side decides: 720 gives 24 pixels, 320 gives 10.7 and is raised to 14, 2160
    // gives 72 and is cut to 36.
    const float shorter = static_cast<float>(std::max(1, std::min(width, height)));
    return std::clamp(shorter / 30.0f, 14.0f, 36.0f);
}

}  // namespace

// Defined here so that the header needs no ImGui type. The panel's destructor must stay below this
// point, since unique_ptr can only delete a complete type.
struct DebugPanel::ImGuiState {
    ImGuiContext* context = nullptr;
};

// A second call for the same engine returns the first panel, ignores the new `renderer` and does
// not make the engine current.
DebugPanel& DebugPanel::Install(Engine& engine, render::SdlRenderer* renderer) {
    if (DebugPanel* existing = Find(engine)) return *existing;
    engine.MakeCurrent();
    // The constructor is private, so std::make_shared could not reach it. The hook's lambda holds
    // this pointer after the local one is gone, so the panel lives as long as the hook does.
    std::shared_ptr<DebugPanel> panel(new DebugPanel(engine, renderer));
    DebugPanel* raw = panel.get();
    // Installed after the input latch, before any component's update: the
    // toggle key and the panel's own pointer are read before the game's.
    raw->m_inputHook = engine.AddFrameHook(FrameStage::Input, [panel] { panel->OnInput(); });
    return *raw;
}

DebugPanel* DebugPanel::Find(const Engine& engine) {
    for (const Entry& entry : Registry())
        if (entry.engine == &engine) return entry.panel;
    return nullptr;
}

DebugPanel* DebugPanel::Current() {
    Engine* engine = Engine::CurrentOrNull();
    return engine ? Find(*engine) : nullptr;
}

DebugPanel::DebugPanel(Engine& engine, render::SdlRenderer* renderer)
    : m_engine(&engine), m_renderer(renderer), m_imgui(std::make_unique<ImGuiState>()) {
    Registry().push_back(Entry{&engine, this});
}

// The overlay's lambda holds a bare `this`, so it is removed before the panel dies. Both this and
// ReleaseContext still use the renderer, which is why it must outlive the engine.
DebugPanel::~DebugPanel() {
    auto& registry = Registry();
    registry.erase(std::remove_if(registry.begin(), registry.end(), [this](const Entry& e) { return e.panel == this; }),
                   registry.end());
    if (m_renderer) m_renderer->SetOverlay(nullptr);
    ReleaseContext();
}

// A null set is allowed and leaves the panel showing a single dash. m_changes is not cleared here,
// so names raised by an earlier set stay in front of the new ones.
void DebugPanel::SetOptions(std::shared_ptr<DebugOptionSet> options) {
    m_options = std::move(options);
    if (m_options) m_options->SetChangeListener([this](const std::string& name) { m_changes.push_back(name); });
}

void DebugPanel::Show(bool show) {
    if (show == m_shown) return;
    m_shown = show;
    // A half-delivered tap and the old rectangles belong to the previous showing. While
    // m_panelRect is empty, OnInput returns before its pointer test, so the panel claims no
    // pointer until Draw has measured it again.
    m_pendingRelease = false;
    m_panelRect.reset();
    m_itemRects.clear();
    // Headless, only the state above changes: no overlay is set and no frame is requested.
    if (!m_renderer) return;
    if (show) {
        m_renderer->SetOverlay([this] { Draw(); });
        // Starts the chain of frames; from then on Draw requests the next one itself.
        m_engine->RequestFrame();
    } else {
        m_renderer->SetOverlay(nullptr);
        // The frame without the panel is drawn once; then the window may rest.
        m_engine->RequestFrame();
    }
}

std::optional<Rect> DebugPanel::PanelRect() const {
    if (!m_shown || !m_panelRect) return std::nullopt;
    return ToScreen(*m_panelRect);
}

// Draw rebuilds m_itemRects each time, so a member under a collapsed heading has no rectangle even
// if it was drawn earlier.
std::optional<Rect> DebugPanel::ItemRect(std::string_view name) const {
    if (!m_shown) return std::nullopt;
    const auto it = m_itemRects.find(std::string(name));
    if (it == m_itemRects.end()) return std::nullopt;
    return ToScreen(it->second);
}

// Flips the vertical axis and moves the origin to the rectangle's lower edge: on a screen 1000
// high, a rectangle at y 8 with height 200 comes out at y 792.
Rect DebugPanel::ToScreen(Rect topLeft) const {
    return Rect{topLeft.x, static_cast<float>(Screen::height()) - topLeft.y - topLeft.height, topLeft.width,
                topLeft.height};
}

// The toggle key comes first, so the press that hides the panel ends the work here, and the press
// that shows it already captures this frame's input.
void DebugPanel::OnInput() {
    if (Input::GetKeyDown(kToggleKey)) {
        Toggle();
        Input::Withhold(false, true);
    }
    if (!m_shown || !m_renderer) return;
    // The panel reads the frame's input when it draws; keep it before any of
    // it is withheld from the game.
    const Vector3 mouse = Input::mousePosition();
    // Fields are overwritten, not accumulated: if no Draw comes between two calls, the panel sees
    // only the later frame's input.
    m_input.down = Input::GetMouseButtonDown(0);
    m_input.up = Input::GetMouseButtonUp(0);
    m_input.held = Input::GetMouseButton(0);
    m_input.secondHeld = Input::GetMouseButton(1);
    m_input.position = {mouse.x, mouse.y};
    m_input.pressPosition = Input::pressPosition();
    m_input.wheel = Input::mouseScrollDelta().y;
    m_input.text = Input::inputString();
    m_input.keys.clear();
    // The down edge is tested as well, so a key pressed and released within one frame is not
    // missed.
    for (KeyCode key : kPanelKeys)
        if (Input::GetKey(key) || Input::GetKeyDown(key)) m_input.keys.push_back(key);
    if (!m_panelRect) return;
    // What lands on the panel is the panel's, not the game's.
    const float height = static_cast<float>(Screen::height());
    // m_panelRect counts from the top and the pointer from the bottom: on a screen 1000 high, y
    // 900 is tested as 100.
    auto onPanel = [&](Vector2 screen) { return m_panelRect->Contains({screen.x, height - screen.y}); };
    const Vector3 pointer = Input::mousePosition();
    // The press and release positions are tested on their own because the pointer may have moved
    // elsewhere by the end of the frame.
    const bool pointerOnPanel = onPanel({pointer.x, pointer.y}) ||
                                (Input::GetMouseButtonDown(0) && onPanel(Input::pressPosition())) ||
                                (Input::GetMouseButtonUp(0) && onPanel(Input::releasePosition()));
    // GetIO needs a current context, hence the checks before it. WantTextInput reflects the last
    // drawn frame, so keys are withheld only from the frame after a text field becomes active.
    const bool typing = m_contextReady && ImGui::GetCurrentContext() && ImGui::GetIO().WantTextInput;
    if (pointerOnPanel || typing) Input::Withhold(pointerOnPanel, typing);
}

// Left until the first Draw, so a panel that is never shown builds no font atlas. Later calls
// return at once, which fixes the baked font size for the life of the context.
bool DebugPanel::EnsureContext() {
    if (m_contextReady) return true;
    IMGUI_CHECKVERSION();
    m_imgui->context = ImGui::CreateContext();
    ImGui::SetCurrentContext(m_imgui->context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // nothing is written to the working folder
    io.LogFilename = nullptr;
    // KeyMap holds, for each ImGui key, an index into KeysDown. Storing our own key codes lets
    // Draw index KeysDown by KeyCode; a key added to kPanelKeys needs a line here too, or ImGui
    // will not recognise it.
    io.KeyMap[ImGuiKey_Tab] = static_cast<int>(KeyCode::Tab);
    io.KeyMap[ImGuiKey_LeftArrow] = static_cast<int>(KeyCode::LeftArrow);
    io.KeyMap[ImGuiKey_RightArrow] = static_cast<int>(KeyCode::RightArrow);
    io.KeyMap[ImGuiKey_UpArrow] = static_cast<int>(KeyCode::UpArrow);
    io.KeyMap[ImGuiKey_DownArrow] = static_cast<int>(KeyCode::DownArrow);
    io.KeyMap[ImGuiKey_Home] = static_cast<int>(KeyCode::Home);
    io.KeyMap[ImGuiKey_End] = static_cast<int>(KeyCode::End);
    io.KeyMap[ImGuiKey_Delete] = static_cast<int>(KeyCode::Delete);
    io.KeyMap[ImGuiKey_Backspace] = static_cast<int>(KeyCode::Backspace);
    io.KeyMap[ImGuiKey_Space] = static_cast<int>(KeyCode::Space);
    io.KeyMap[ImGuiKey_Enter] = static_cast<int>(KeyCode::Return);
    io.KeyMap[ImGuiKey_Escape] = static_cast<int>(KeyCode::Escape);
    ImGui::StyleColorsDark();

    m_baseFontPixels = FontPixelsFor(m_renderer->width(), m_renderer->height());
    const std::filesystem::path fontFile = KoreanFontFile();
    ImFont* font = nullptr;
    if (!fontFile.empty()) {
        ImFontConfig config;
        // Only a .ttc collection holds several faces; a single font file has face 0 alone.
        config.FontNo = fontFile.extension() == ".ttc" ? kKoreanFaceInCollection : 0;
        // One sample across: the atlas of some twelve thousand glyphs stays small.
        config.OversampleH = 1;
        config.OversampleV = 1;
        config.PixelSnapH = true;
        // Lets the texture end near its last row of glyphs: a height of 2100 is not rounded up to
        // 4096.
        io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
        font = io.Fonts->AddFontFromFileTTF(fontFile.string().c_str(), m_baseFontPixels, &config,
                                            io.Fonts->GetGlyphRangesKorean());
    }
    m_koreanFont = font != nullptr;
    if (!font) {
        LUMO_LOG_ERROR("DebugPanel: no Noto Sans CJK font found; the panel's Korean labels will not be drawn");
        io.Fonts->AddFontDefault();
    }
    ImGui_ImplSDLRenderer_Init(m_renderer->native());
    m_contextReady = true;
    return true;
}

// The backend shuts down against the current context, so this panel's context is made current
// first, and it is destroyed only afterwards because the backend still uses it. Repeated calls do
// nothing.
void DebugPanel::ReleaseContext() {
    if (!m_contextReady) return;
    ImGui::SetCurrentContext(m_imgui->context);
    ImGui_ImplSDLRenderer_Shutdown();
    ImGui::DestroyContext(m_imgui->context);
    m_imgui->context = nullptr;
    m_contextReady = false;
}

void DebugPanel::Draw() {
    if (!m_shown || !EnsureContext()) return;
    ImGui::SetCurrentContext(m_imgui->context);
    ImGuiIO& io = ImGui::GetIO();
    const int width = m_renderer->width(), height = m_renderer->height();
    io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
    // ImGui requires a positive time step, so a frame time of zero is raised to one millisecond.
    io.DeltaTime = std::max(Time::unscaledDeltaTime(), 1.0f / 1000.0f);
    // Glyphs are stretched, not baked again: an atlas made at 24 pixels and a window that now asks
    // for 36 give a scale of 1.5.
    io.FontGlobalScale = FontPixelsFor(width, height) / m_baseFontPixels;

    // The pointer, top-left based. A tap (press and release in one frame)
    // is shown to the panel as a press now and a release next frame.
    const float screenHeight = static_cast<float>(Screen::height());
    auto topLeft = [&](Vector2 p) { return ImVec2(p.x, screenHeight - p.y); };
    // ImGui samples the button once per frame, so a press and release arriving together would go
    // unseen. The release reuses m_tapPosition, so it lands on the pressed widget even if the
    // pointer has moved since.
    if (m_pendingRelease) {
        io.MousePos = topLeft(m_tapPosition);
        io.MouseDown[0] = false;
        m_pendingRelease = false;
    } else if (m_input.down && m_input.up) {
        m_tapPosition = m_input.pressPosition;
        io.MousePos = topLeft(m_tapPosition);
        io.MouseDown[0] = true;
        m_pendingRelease = true;
    } else {
        io.MousePos = topLeft(m_input.position);
        io.MouseDown[0] = m_input.held || m_input.down;
    }
    io.MouseDown[1] = m_input.secondHeld;
    io.MouseWheel = m_input.wheel;
    // KeysDown persists between frames, so the panel's keys are all cleared before the held ones
    // are set; otherwise a released key would stay down.
    for (KeyCode key : kPanelKeys) io.KeysDown[static_cast<int>(key)] = false;
    for (KeyCode key : m_input.keys) io.KeysDown[static_cast<int>(key)] = true;
    if (!m_input.text.empty()) io.AddInputCharactersUTF8(m_input.text.c_str());
    // The input is used up here, so a second Draw without an OnInput in between does not repeat
    // text or wheel movement.
    m_input = FrameInput{};

    ImGui_ImplSDLRenderer_NewFrame();
    ImGui::NewFrame();
    const float margin = 8.0f;
    const float fontPixels = ImGui::GetFontSize();
    ImGui::SetNextWindowPos(ImVec2(margin, margin), ImGuiCond_Always);
    // Sizes follow the font but stay inside the screen: at 720 by 1280 with a 24 pixel font the
    // window is 624 by 1152. Applied every frame, so a resize by hand does not last.
    ImGui::SetNextWindowSize(ImVec2(std::min(io.DisplaySize.x - 2 * margin, fontPixels * 26.0f),
                                    std::min(io.DisplaySize.y - 2 * margin, fontPixels * 48.0f)),
                             ImGuiCond_Always);
    m_itemRects.clear();
    if (ImGui::Begin("DebugOptions", nullptr, ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings)) {
        DrawMembers();
    }
    // These calls refer to the current window and must come before End. End is due even when Begin
    // returned false.
    const ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
    m_panelRect = Rect{pos.x, pos.y, size.x, size.y};
    ImGui::End();
    ImGui::Render();
    ImGui_ImplSDLRenderer_RenderDrawData(ImGui::GetDrawData());
    // Immediate mode: the panel follows values and the pointer every frame.
    m_engine->RequestFrame();
}

void DebugPanel::DrawMembers() {
    if (!m_options) {
        ImGui::TextUnformatted("-");
        return;
    }
    // Reads the rectangle of the last submitted item, so it must be called right after the
    // member's widget. If two members share a name, the one drawn later wins.
    auto keep = [this](const std::string& name) {
        const ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
        m_itemRects[name] = Rect{min.x, min.y, max.x - min.x, max.y - min.y};
    };
    const ImGuiStyle& style = ImGui::GetStyle();
    for (const std::string& category : m_options->Categories()) {
        if (!ImGui::CollapsingHeader(category.c_str(), ImGuiTreeNodeFlags_DefaultOpen)) continue;
        // The content edge is relative to the window, while item rectangles are in screen
        // coordinates; adding the window position makes them comparable.
        const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
        // Starts afresh for each category, so its first button does not join the heading's line.
        bool lastWasButton = false;
        for (const DebugMember* member : m_options->MembersOf(category)) {
            // Needs its PopID on every path, so the cases below leave by break and never by
            // continue.
            ImGui::PushID(member->name.c_str());
            switch (member->kind) {
                case DebugMember::Kind::Action: {
                    // Buttons flow along a row while they fit.
                    const float w = ImGui::CalcTextSize(member->name.c_str()).x + style.FramePadding.x * 2;
                    // GetItemRectMax still means the previous button here. If that ends at 300,
                    // with spacing 8 and a new width of 120, the row would reach 428 and continues
                    // when `right` is 616.
                    if (lastWasButton && ImGui::GetItemRectMax().x + style.ItemSpacing.x + w < right)
                        ImGui::SameLine();
                    if (ImGui::Button(member->name.c_str()) && member->invoke) member->invoke();
                    keep(member->name);
                    lastWasButton = true;
                    break;
                }
                case DebugMember::Kind::ReadOnly: {
                    const int value = member->get ? member->get() : 0;
                    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 9.0f);
                    ImGui::LabelText(member->name.c_str(), "%d", value);
                    keep(member->name);
                    lastWasButton = false;
                    break;
                }
                case DebugMember::Kind::Value: {
                    int value = member->get ? member->get() : 0;
                    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 9.0f);
                    // Typed digits take effect on Enter, not one by one; the step buttons apply at
                    // once. The value is read anew each frame, so a number the setter rejects
                    // gives way to the real one.
                    if (ImGui::InputInt(member->name.c_str(), &value, 1, 10, ImGuiInputTextFlags_EnterReturnsTrue) &&
                        member->set)
                        member->set(value);
                    keep(member->name);
                    lastWasButton = false;
                    break;
                }
                case DebugMember::Kind::Choice: {
                    const int value = member->get ? member->get() : 0;
                    const std::string current = m_options->Text(member->name);
                    ImGui::SetNextItemWidth(ImGui::GetFontSize() * 9.0f);
                    // Unlike End, EndCombo is due only when BeginCombo returned true. Picking the
                    // entry that is already current still calls the setter.
                    if (ImGui::BeginCombo(member->name.c_str(), current.c_str())) {
                        for (const auto& [number, label] : member->choices) {
                            if (ImGui::Selectable(label.c_str(), number == value) && member->set) member->set(number);
                        }
                        ImGui::EndCombo();
                    }
                    keep(member->name);
                    lastWasButton = false;
                    break;
                }
            }
            ImGui::PopID();
        }
    }
}

}  // namespace platform::debug
