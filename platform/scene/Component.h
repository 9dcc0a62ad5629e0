#pragma once
// Behaviour attached to a GameObject.
//
// Lifecycle, as the engine runs it:
//   Awake      once, when the object is first active in hierarchy (at once when
//              added to an active object); runs even if the component is disabled
//   OnEnable   after Awake and at each later activation, while enabled
//   Start      once, at the start of the first Update stage after the component
//              became active and enabled (so before its first Update; enabled
//              during an Update stage, it starts in the next frame)
//   Update / LateUpdate   every frame while active and enabled, in creation order
//   OnDisable  at deactivation or when disabled, if OnEnable ran
//   OnDestroy  when the object is destroyed, if Awake ran
//
// Tasks started by a component stop when its object becomes inactive in
// hierarchy or is destroyed (disabling the component alone leaves them
// running); StartTask on an inactive object is refused. Named timers keep
// running while the object is inactive or the component disabled, and end
// with the object (screens cancel theirs in OnDisable).
//
// Copies (Instantiate) are made by Clone: derive from ComponentOf<T> to get a
// copy-constructing Clone. A copy keeps every pointer field as it was; a
// component whose fields point into its own template overrides
// RemapReferences to point them at the copy's objects.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/scene/Task.h"

namespace platform {

class Engine;
class GameObject;
class ObjectMap;
class Transform;

class Component {
public:
    virtual ~Component();
    Component& operator=(const Component&) = delete;

    GameObject& gameObject() const { return *gameObject_; }
    // The object's transform, which it keeps for life (set with the object).
    Transform& transform() const { return *transform_; }
    // Same as gameObject().GetComponent<T>() (defined in GameObject.h).
    template <class T>
    T* GetComponent() const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // OnEnable has run and OnDisable not since: the object is active in
    // hierarchy and the component enabled.
    bool isActiveAndEnabled() const { return enableNotified_; }

    // Runs the task at once up to its first wait; the engine steps it from the
    // next frame. Empty handle (and the task discarded) on an inactive object.
    TaskHandle StartTask(Task task);
    void StopTask(const TaskHandle& handle);
    void StopAllTasks();

    // Calls fn once after delaySeconds of scaled time, in the timers stage,
    // under a name used to cancel or query it. Several timers may share a name.
    void Invoke(std::string name, std::function<void()> fn, float delaySeconds);
    // Calls fn after delaySeconds and then every rateSeconds (at most once per frame).
    void InvokeRepeating(std::string name, std::function<void()> fn, float delaySeconds,
                         float rateSeconds);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;
    bool IsInvoking() const;

    // A new component of the same type and field values, not attached; null
    // when the component cannot be copied (Instantiate then leaves it out).
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    // Called on each copy made by Instantiate, after the whole copy exists and
    // before its Awake: point fields that referred into the template at the
    // copy's counterparts (map.Remap(field)).
    virtual void RemapReferences(const ObjectMap& map) { (void)map; }

protected:
    Component() = default;
    // Copies the enabled flag only; the copy belongs to no object yet.
    Component(const Component& other) : enabled_(other.enabled_) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // The defaults do nothing and say so: the engine then stops calling them
    // on this component (an override has no base to call).
    virtual void Update() { defaultUpdate_ = true; }
    virtual void LateUpdate() { defaultLateUpdate_ = true; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) { (void)paused; }
    virtual void OnApplicationFocus(bool focused) { (void)focused; }
    virtual void OnApplicationQuit() {}

private:
    friend class GameObject;
    friend class Engine;

    Engine& engine() const;
    // Awake (first time) and OnEnable, as far as the object's state allows.
    void NotifyActive();
    // OnDisable if OnEnable ran; stops the tasks once the object is inactive.
    void NotifyInactive();

    GameObject* gameObject_ = nullptr;
    Transform* transform_ = nullptr;
    std::size_t slot_ = 0;     // index in the engine's update list
    int runningTasks_ = 0;     // tasks of this component in the engine's list
    int timers_ = 0;           // timers of this component in the engine's list
    bool enabled_ = true;
    bool awoken_ = false;
    bool enableNotified_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;   // OnDestroy ran
    bool defaultUpdate_ = false;      // Update is the one that does nothing
    bool defaultLateUpdate_ = false;  // LateUpdate likewise
};

// Base for copyable components: Clone copy-constructs the derived type.
template <class T>
class ComponentOf : public Component {
public:
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }

protected:
    ComponentOf() = default;
    ComponentOf(const ComponentOf&) = default;
};

}  // namespace platform
