/*
 * Collects injected events as pending state and turns them into a per-frame snapshot that the
 * getters read. State() picks the current engine's input, installing it on first use, or a
 * standalone one when there is no engine. Inject calls change only the pending side, so nothing
 * they do is readable until Latch runs, from the engine's input hook or by hand. Withhold is the
 * exception that edits the snapshot itself, so it must come after the latch and before the readers
 * it is meant to affect.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <memory>
#include <set>
#include <vector>

#include "platform/scene/Engine.h"

namespace platform {

namespace {

struct Snapshot {
    std::set<KeyCode> keysDown, keysHeld, keysUp;
    bool buttonDown[Input::kButtonCount] = {};
    bool buttonHeld[Input::kButtonCount] = {};
    bool buttonUp[Input::kButtonCount] = {};
    Vector2 position;
    Vector2 pressPosition, releasePosition;
    Vector2 wheel;
    std::string text;
};

// Events gathered since the last latch, and the state they leave behind.
struct InputState {
    Snapshot current;
    // held follows the events as they arrive, ahead of the snapshot. Down, up and down again
    // before one latch leaves the key in all three sets, so it reads pressed, released and held in
    // that frame.
    std::set<KeyCode> pendingDown, pendingUp, held;
    bool pendingButtonDown[Input::kButtonCount] = {};
    bool pendingButtonUp[Input::kButtonCount] = {};
    bool buttonHeld[Input::kButtonCount] = {};
    Vector2 position;
    bool pressSeen = false, releaseSeen = false;
    Vector2 pressPosition, releasePosition;
    Vector2 wheel;
    std::string text;

    void Latch() {
        Snapshot next;
        next.keysDown = std::move(pendingDown);
        next.keysUp = std::move(pendingUp);
        // Copied, not moved: a key stays held over later frames until its release arrives.
        next.keysHeld = held;
        for (int b = 0; b < Input::kButtonCount; ++b) {
            next.buttonDown[b] = pendingButtonDown[b];
            next.buttonUp[b] = pendingButtonUp[b];
            next.buttonHeld[b] = buttonHeld[b];
            pendingButtonDown[b] = pendingButtonUp[b] = false;
        }
        next.position = position;
        // The flags tell a real press from a stale pressPosition of an earlier frame; without a
        // press the pointer's latest position stands in.
        next.pressPosition = pressSeen ? pressPosition : position;
        next.releasePosition = releaseSeen ? releasePosition : position;
        next.wheel = wheel;
        next.text = std::move(text);
        current = std::move(next);
        // A moved-from set or string has an unspecified value, so each is cleared explicitly
        // before it gathers the next frame's events.
        pendingDown.clear();
        pendingUp.clear();
        pressSeen = releaseSeen = false;
        wheel = {};
        text.clear();
    }
};

struct Installed {
    const Engine* engine;
    // Held by pointer so the state keeps its address when the registry vector grows or erases; the
    // latch hook captures that address.
    std::unique_ptr<InputState> state;
    int hookId;
};

std::vector<Installed>& Registry() {
    static std::vector<Installed> registry;
    return registry;
}

// Held by the latch hook: the engine's input goes when its hooks do.
struct Registration {
    const Engine* engine = nullptr;
    Registration() = default;
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;
    ~Registration() {
        auto& registry = Registry();
        // The engine pointer is only compared here, not dereferenced, so this can run while the
        // engine is being torn down.
        registry.erase(std::remove_if(registry.begin(), registry.end(),
                                      [&](const Installed& e) { return e.engine == engine; }),
                       registry.end());
    }
};

Installed* Find(const Engine* engine) {
    for (Installed& entry : Registry())
        if (entry.engine == engine) return &entry;
    return nullptr;
}

InputState& Standalone() {
    static InputState state;
    return state;
}

InputState& State() {
    if (Engine* engine = Engine::CurrentOrNull()) {
        // Installing first guarantees that Find returns an entry. It is a plain lookup once the
        // engine is registered.
        Input::Install(*engine);
        return *Find(engine)->state;
    }
    return Standalone();
}

bool ValidButton(int button) { return button >= 0 && button < Input::kButtonCount; }

}  // namespace

int Input::Install(Engine& engine) {
    if (Installed* entry = Find(&engine)) return entry->hookId;
    InputState* state = Registry().emplace_back(Installed{&engine, std::make_unique<InputState>(), 0}).state.get();
    auto registration = std::make_shared<Registration>();
    registration->engine = &engine;
    // The lambda shares ownership of the registration, so destroying the last copy of the hook
    // removes the registry entry and frees the state.
    const int id = engine.AddFrameHook(FrameStage::Input, [state, registration] { state->Latch(); });
    // Looked up afresh because a pointer to the entry would not survive a reallocation of the
    // registry.
    Find(&engine)->hookId = id;
    return id;
}

void Input::Latch() { State().Latch(); }

// Assigns into the existing object, so the pointer in the latch hook stays valid. Held keys and
// buttons are forgotten too, and a release arriving later for one of them is ignored.
void Input::Clear() { State() = InputState{}; }

// Held keys, held buttons and the pointer positions stay readable. Pending events are untouched,
// so the next frame is unaffected.
void Input::Withhold(bool pointer, bool keys) {
    Snapshot& current = State().current;
    if (pointer) {
        for (int b = 0; b < kButtonCount; ++b) current.buttonDown[b] = current.buttonUp[b] = false;
        current.wheel = {};
    }
    if (keys) {
        current.keysDown.clear();
        current.keysUp.clear();
        current.text.clear();
    }
}

bool Input::GetKeyDown(KeyCode key) { return State().current.keysDown.count(key) > 0; }
bool Input::GetKey(KeyCode key) { return State().current.keysHeld.count(key) > 0; }
bool Input::GetKeyUp(KeyCode key) { return State().current.keysUp.count(key) > 0; }

bool Input::GetMouseButtonDown(int button) {
    // The range check must come first, since the button number indexes a fixed array.
    return ValidButton(button) && State().current.buttonDown[button];
}
bool Input::GetMouseButton(int button) { return ValidButton(button) && State().current.buttonHeld[button]; }
bool Input::GetMouseButtonUp(int button) { return ValidButton(button) && State().current.buttonUp[button]; }

Vector3 Input::mousePosition() {
    const Vector2 p = State().current.position;
    return {p.x, p.y, 0};
}
Vector2 Input::pressPosition() { return State().current.pressPosition; }
Vector2 Input::releasePosition() { return State().current.releasePosition; }
Vector2 Input::mouseScrollDelta() { return State().current.wheel; }
// The reference is into the snapshot, so a caller that needs the text past the next latch must
// copy it.
const std::string& Input::inputString() { return State().current.text; }

void Input::InjectKeyDown(KeyCode key) {
    InputState& s = State();
    if (s.held.count(key)) return;  // key repeat
    s.pendingDown.insert(key);
    s.held.insert(key);
}

void Input::InjectKeyUp(KeyCode key) {
    InputState& s = State();
    // A release counts only if the press was seen.
    if (!s.held.erase(key)) return;
    s.pendingUp.insert(key);
}

void Input::InjectKeyPress(KeyCode key) {
    InjectKeyDown(key);
    InjectKeyUp(key);
}

void Input::InjectPointerMove(Vector2 screen) { State().position = screen; }

void Input::InjectPointerDown(Vector2 screen, int button) {
    if (!ValidButton(button)) return;
    InputState& s = State();
    s.position = screen;
    // The position is already updated by now, so a repeated press still moves the pointer but adds
    // no second press or press position.
    if (s.buttonHeld[button]) return;
    s.buttonHeld[button] = true;
    s.pendingButtonDown[button] = true;
    if (button == 0) {
        s.pressSeen = true;
        s.pressPosition = screen;
    }
}

void Input::InjectPointerUp(Vector2 screen, int button) {
    if (!ValidButton(button)) return;
    InputState& s = State();
    s.position = screen;
    if (!s.buttonHeld[button]) return;
    s.buttonHeld[button] = false;
    s.pendingButtonUp[button] = true;
    if (button == 0) {
        s.releaseSeen = true;
        s.releasePosition = screen;
    }
}

void Input::InjectTap(Vector2 screen) {
    InjectPointerDown(screen);
    InjectPointerUp(screen);
}

void Input::InjectWheel(Vector2 delta) {
    InputState& s = State();
    // Summed, so several wheel events before one latch count together: 1 and then 2 notches read
    // as 3.
    s.wheel = s.wheel + delta;
}

void Input::InjectText(std::string_view utf8) { State().text.append(utf8); }

}  // namespace platform
