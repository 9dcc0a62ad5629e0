/*
 * Set records a variable's present value before changing it, and the destructor replays those
 * records through Apply, where an empty optional means unset.
 */
#pragma once
// Sets or clears environment variables for one test and puts them back after.

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

class EnvGuard {
public:
    EnvGuard() = default;
    ~EnvGuard() {
        // Newest first, so a variable set twice ends at its first record: from A to B to C, the
        // undo writes B, then A.
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) Apply(it->first, it->second);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

    void Set(const std::string& name, std::optional<std::string> value) {
        const char* old = std::getenv(name.c_str());
        m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
        Apply(name, value);
    }

private:
    static void Apply(const std::string& name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name.c_str());
        }
    }
    std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};
