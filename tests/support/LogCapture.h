#pragma once
// Collects log lines while alive, so a test can check a failure was reported.

#include "platform/core/Log.h"

#include <string>
#include <vector>

class LogCapture {
public:
    LogCapture() {
        platform::log::SetSink([this](platform::log::Level level, std::string_view text) {
            if (level == platform::log::Level::Error) errors.emplace_back(text);
        });
    }
    ~LogCapture() { platform::log::SetSink({}); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    bool HasError(std::string_view part) const {
        for (const auto& line : errors) {
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }

    // Every captured error, one per line.
    std::string All() const {
        std::string all;
        for (const auto& line : errors) all += line + "\n";
        return all;
    }

    std::vector<std::string> errors;
};
