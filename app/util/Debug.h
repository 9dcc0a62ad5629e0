#pragma once
// The game's log wrapper. Errors and exceptions are always logged; the
// informational and warning levels exist only in builds with ENABLE_LOG, and
// their macros drop the whole call, argument expressions included, otherwise:
//
//   LUMO_DEBUG_LOG_FORMAT("deal {0} ready in {1} ms", seed, Elapsed());  // Elapsed() not run without ENABLE_LOG
//   Debug::LogErrorFormat("save of {0} failed", name);
//
// The optional context (the scene object a message is about) is named in the
// text so the message can be traced to its object.

#include <exception>
#include <string>
#include <string_view>

#include "platform/core/Format.h"

namespace platform {
class GameObject;
}

class Debug {
public:
#ifdef ENABLE_LOG
    static constexpr bool ENABLE_LOGS = true;
#else
    static constexpr bool ENABLE_LOGS = false;
#endif

    static void Log(std::string_view message, const platform::GameObject* context = nullptr);
    static void LogWarning(std::string_view message, const platform::GameObject* context = nullptr);
    static void LogError(std::string_view message, const platform::GameObject* context = nullptr);
    static void LogException(const std::exception& exception, const platform::GameObject* context = nullptr);

    template <class... Args>
    static void LogFormat(std::string_view format, const Args&... args) {
        Log(platform::Format(format, args...));
    }
    template <class... Args>
    static void LogFormat(const platform::GameObject* context, std::string_view format, const Args&... args) {
        Log(platform::Format(format, args...), context);
    }
    template <class... Args>
    static void LogWarningFormat(std::string_view format, const Args&... args) {
        LogWarning(platform::Format(format, args...));
    }
    template <class... Args>
    static void LogWarningFormat(const platform::GameObject* context, std::string_view format, const Args&... args) {
        LogWarning(platform::Format(format, args...), context);
    }
    template <class... Args>
    static void LogErrorFormat(std::string_view format, const Args&... args) {
        LogError(platform::Format(format, args...));
    }
    template <class... Args>
    static void LogErrorFormat(const platform::GameObject* context, std::string_view format, const Args&... args) {
        LogError(platform::Format(format, args...), context);
    }

    // A development build: one compiled with ENABLE_LOG.
    static bool isDebugBuild() { return ENABLE_LOGS; }
};

#ifdef ENABLE_LOG
#define LUMO_DEBUG_LOG(...) ::Debug::Log(__VA_ARGS__)
#define LUMO_DEBUG_LOG_FORMAT(...) ::Debug::LogFormat(__VA_ARGS__)
#define LUMO_DEBUG_LOG_WARNING(...) ::Debug::LogWarning(__VA_ARGS__)
#define LUMO_DEBUG_LOG_WARNING_FORMAT(...) ::Debug::LogWarningFormat(__VA_ARGS__)
#else
#define LUMO_DEBUG_LOG(...) ((void)0)
#define LUMO_DEBUG_LOG_FORMAT(...) ((void)0)
#define LUMO_DEBUG_LOG_WARNING(...) ((void)0)
#define LUMO_DEBUG_LOG_WARNING_FORMAT(...) ((void)0)
#endif
