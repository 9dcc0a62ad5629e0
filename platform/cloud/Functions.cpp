/*
 * Finds a handler by name and runs it with a context that tells who calls and in which mode.
 * Invoke wraps the reply in a shared ReplyOnce before anything can fail, so unknown names, refused
 * identities, exceptions and normal answers all leave through one gate. The callback given to the
 * handler keeps that object alive, which lets a handler answer after Invoke has returned.
 */
#include "platform/cloud/Functions.h"

#include <exception>
#include <memory>

namespace platform::cloud {
namespace {

// Holds the one answer of a call; answers Internal when dropped unanswered.
class ReplyOnce {
public:
    explicit ReplyOnce(Reply reply) : m_reply(std::move(reply)) {}
    ~ReplyOnce() {
        if (m_reply) m_reply({MakeError(ErrorCode::Internal, "the function ended without an answer"), {}});
    }
    ReplyOnce(const ReplyOnce&) = delete;
    ReplyOnce& operator=(const ReplyOnce&) = delete;

    void Answer(FunctionResult result) {
        if (!m_reply) return;
        // Emptied before the call, so a reply that leads back here finds nothing to answer and the
        // destructor stays silent. The explicit null is needed because a moved-from std::function
        // has no specified state.
        Reply reply = std::move(m_reply);
        m_reply = nullptr;
        reply(std::move(result));
    }

private:
    Reply m_reply;
};

}  // namespace

std::string CallContext::Path(std::string_view path) const {
    return devMode ? "Dev/" + std::string(path) : std::string(path);
}

Error CallContext::RequireSelf(const nlohmann::json& params, std::string_view key) const {
    if (callerId.empty()) return MakeError(ErrorCode::Unauthenticated, functionName + ": the caller is not signed in");
    // Parameters that are not an object count as a missing parameter. The value must be a string:
    // the number 42 is refused even for a caller whose id is "42".
    const auto it = params.is_object() ? params.find(key) : params.end();
    if (it == params.end() || !it->is_string())
        return MakeError(ErrorCode::InvalidArgument, functionName + ": missing parameter " + std::string(key));
    if (it->get<std::string>() != callerId)
        return MakeError(ErrorCode::PermissionDenied, functionName + ": " + std::string(key) + " is not the caller");
    return {};
}

Functions::Functions(Database& database) : m_database(database) {}

// Registering a name again replaces its handler and identity parameter.
void Functions::Register(std::string name, Handler handler, std::string identityParam) {
    m_handlers[std::move(name)] = Entry{std::move(handler), std::move(identityParam)};
}

bool Functions::Has(std::string_view name) const { return m_handlers.find(name) != m_handlers.end(); }

void Functions::Invoke(std::string_view name, const std::string& callerId, const nlohmann::json& params,
                       Reply reply) {
    auto once = std::make_shared<ReplyOnce>(std::move(reply));
    // "dev_v2_save" gives devMode true and base "save"; "save" alone reaches the same entry with
    // devMode false.
    const bool devMode = name.substr(0, kDevPrefix.size()) == kDevPrefix;
    const std::string_view base = devMode ? name.substr(kDevPrefix.size()) : name;
    auto it = m_handlers.find(base);
    if (it == m_handlers.end()) {
        once->Answer({MakeError(ErrorCode::NotFound, "no function " + std::string(name)), {}});
        return;
    }
    const CallContext context{std::string(base), callerId, devMode, m_database};
    if (!it->second.identityParam.empty()) {
        if (Error refused = context.RequireSelf(params, it->second.identityParam)) {
            once->Answer({std::move(refused), {}});
            return;
        }
    }
    // A copy: the handler may register functions and so move the entry.
    Handler handler = it->second.handler;
    // If the handler answers and then throws, its answer stands, since the Internal answer comes
    // second and is ignored.
    try {
        handler(context, params, [once](FunctionResult result) { once->Answer(std::move(result)); });
    } catch (const std::exception& e) {
        once->Answer({MakeError(ErrorCode::Internal, std::string(base) + " failed: " + e.what()), {}});
    } catch (...) {
        once->Answer({MakeError(ErrorCode::Internal, std::string(base) + " failed"), {}});
    }
}

}  // namespace platform::cloud
