/*
 * Joins a message with the optional object's name and writes it to the platform log at the level
 * each method stands for; the header's formatting templates end in these same methods.
 */
#include "app/util/Debug.h"

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"

namespace {

std::string WithContext(std::string_view message, const platform::GameObject* context) {
    std::string text(message);
    if (context != nullptr) text += " (" + context->name() + ")";
    return text;
}

}  // namespace

void Debug::Log(std::string_view message, const platform::GameObject* context) {
    platform::log::Write(platform::log::Level::Info, WithContext(message, context));
}

void Debug::LogWarning(std::string_view message, const platform::GameObject* context) {
    platform::log::Write(platform::log::Level::Warning, WithContext(message, context));
}

void Debug::LogError(std::string_view message, const platform::GameObject* context) {
    platform::log::Write(platform::log::Level::Error, WithContext(message, context));
}

// Shares the Error level with LogError, so just the prefix tells them apart: what() "bad file" on
// object "Deck" gives "Exception: bad file (Deck)".
void Debug::LogException(const std::exception& exception, const platform::GameObject* context) {
    platform::log::Write(platform::log::Level::Error, WithContext(std::string("Exception: ") + exception.what(), context));
}
