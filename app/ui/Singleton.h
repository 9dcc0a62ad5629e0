#pragma once
// The single instance of a scene component type T (T derives from
// Singleton<T>). Instance() answers the recorded instance, else the first
// active T of the loaded scenes, else a new object named after T's type that
// is kept across scene loads. Destroying the instance's object clears the
// record; once the application quits there is no instance any more, so
// nothing is re-created while the game shuts down.
//
//   class SpriteManager : public Singleton<SpriteManager> { ... };
//   SpriteManager* sprites = SpriteManager::Instance();   // null while quitting

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#if defined(__GNUG__)
#include <cxxabi.h>
#endif

#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Object.h"

template <class T>
class Singleton : public platform::Component {
public:
    // Null once the application is quitting.
    static T* Instance() {
        if (applicationIsQuitting) return nullptr;
        if (_instance) return _instance;
        if (T* found = platform::FindObjectOfType<T>()) {
            _instance = found;  // a scene's own object stays in its scene
            return _instance;
        }
        platform::GameObject& object = platform::CreateGameObject(TypeName());
        _instance = &object.AddComponent<T>();
        platform::DontDestroyOnLoad(object);
        return _instance;
    }
    static bool HasInstance() { return _instance != nullptr; }
    static bool IsDestroyed() { return _instance == nullptr; }
    static bool IsApplicationQuitting() { return applicationIsQuitting; }

    // Forgets the instance and the quitting flag (tests start clean).
    static void ResetSingleton() {
        _instance = nullptr;
        applicationIsQuitting = false;
    }

    // T's full type name, as the created object is named.
    static std::string TypeName() {
        const char* raw = typeid(T).name();
#if defined(__GNUG__)
        int status = 0;
        std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
        if (status == 0 && name) return name.get();
#endif
        return raw;
    }

protected:
    Singleton() = default;

    // Derived types that override these call the base first.
    void OnDestroy() override {
        if (_instance == static_cast<T*>(this)) _instance = nullptr;
    }
    void OnApplicationQuit() override {
        _instance = nullptr;
        applicationIsQuitting = true;
    }

private:
    static inline T* _instance = nullptr;
    static inline bool applicationIsQuitting = false;
};
