#pragma once
// Helpers shared by the scene tests: a component that records its callbacks
// into a shared log, and a capture of error logs.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Log.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace scenetest {

using Calls = std::vector<std::string>;

// Records "<id>.<Callback>" for each lifecycle call; optional actions run
// inside the callbacks so a test can act from within the frame.
class Recorder : public platform::ComponentOf<Recorder> {
public:
    Recorder(Calls* calls, std::string id) : calls(calls), id(std::move(id)) {}

    Calls* calls;
    std::string id;
    std::function<void(Recorder&)> onAwake, onEnable, onStart, onUpdate, onLateUpdate, onDisable;
    bool recordUpdates = true;

protected:
    void Awake() override { Note("Awake", onAwake); }
    void OnEnable() override { Note("OnEnable", onEnable); }
    void Start() override { Note("Start", onStart); }
    void Update() override {
        if (recordUpdates) Note("Update", onUpdate);
        else if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override {
        if (recordUpdates) Note("LateUpdate", onLateUpdate);
        else if (onLateUpdate) onLateUpdate(*this);
    }
    void OnDisable() override { Note("OnDisable", onDisable); }
    void OnDestroy() override { calls->push_back(id + ".OnDestroy"); }
    void OnApplicationPause(bool paused) override {
        calls->push_back(id + (paused ? ".Pause" : ".Resume"));
    }
    void OnApplicationFocus(bool focused) override {
        calls->push_back(id + (focused ? ".Focus" : ".Blur"));
    }
    void OnApplicationQuit() override { calls->push_back(id + ".Quit"); }

private:
    void Note(const char* what, const std::function<void(Recorder&)>& action) {
        calls->push_back(id + "." + what);
        if (action) action(*this);
    }
};

// Collects error messages while alive.
class ErrorCapture {
public:
    ErrorCapture() {
        platform::log::SetSink([this](platform::log::Level level, std::string_view text) {
            if (level == platform::log::Level::Error) errors.emplace_back(text);
        });
    }
    ~ErrorCapture() { platform::log::SetSink({}); }
    ErrorCapture(const ErrorCapture&) = delete;
    ErrorCapture& operator=(const ErrorCapture&) = delete;

    std::vector<std::string> errors;
};

// Takes what was recorded so far, leaving the log empty.
inline Calls Take(Calls& calls) { return std::exchange(calls, {}); }

}  // namespace scenetest
