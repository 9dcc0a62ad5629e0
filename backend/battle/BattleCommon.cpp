/*
 * Gives the battle functions their clock, task posting, name cleaning and JSON replies. A
 * request's text fields are read with Text, and the reply goes out through Ok, with a body built
 * by Answer, or through Refuse, with an error and an empty body.
 */
#include "backend/battle/BattleFunctions.h"

#include <chrono>

#include "platform/core/Dispatch.h"

namespace backend::battle {

double Scheduler::Wall() const {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

void Scheduler::Soon(std::function<void()> task) { platform::Dispatch::Post(std::move(task)); }

bool Scheduler::RunShared(const std::string&, const std::vector<std::string>&, std::function<void()> task) {
    // The task runs before this returns, and the key and list arguments are ignored.
    task();
    return true;
}

std::string CleanName(std::string_view name, size_t maxChars) {
    std::string out;
    size_t chars = 0;
    bool inTag = false;
    for (size_t i = 0; i < name.size() && chars < maxChars;) {
        const auto c = static_cast<unsigned char>(name[i]);
        // The lead byte gives the UTF-8 length, so a character is kept or dropped whole and counts
        // once toward maxChars. A stray continuation byte gets length 1 and is dropped below.
        size_t len = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        if (i + len > name.size()) break;
        if (c == '<') inTag = true;
        const bool keep = !inTag && c >= 0x20 && c != 0x7f && !(len == 1 && c >= 0x80);
        // Cleared after keep is worked out, so the closing bracket goes too: "<b>Al</b>" gives
        // "Al". An unclosed '<' drops the rest.
        if (c == '>') inTag = false;
        if (keep) {
            out.append(name.substr(i, len));
            ++chars;
        }
        i += len;
    }
    return out;
}

std::string Answer(int code, const nlohmann::json& extra, std::string_view error) {
    nlohmann::ordered_json out;
    out["code"] = code;
    out["error"] = std::string(error);
    out["error_msg"] = std::string(error);
    // Written last, so a key in extra replaces a standard field of the same name.
    for (const auto& [key, value] : extra.items()) out[key] = value;
    return out.dump();
}

void Ok(const platform::cloud::Reply& reply, int code, const nlohmann::json& extra) { reply({{}, Answer(code, extra)}); }

void Refuse(const platform::cloud::Reply& reply, platform::cloud::ErrorCode code, std::string message) {
    reply({platform::cloud::MakeError(code, std::move(message)), {}});
}

std::string Text(const nlohmann::json& params, const char* key) {
    auto it = params.find(key);
    return it != params.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace backend::battle
