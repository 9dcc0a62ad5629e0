#include "battle/BattleBackend.h"

#include "battle/MatchManager.h"

#include <memory>

#include "platform/cloud/FunctionsClient.h"
#include "platform/core/Dispatch.h"
#include "platform/core/Format.h"
#include "platform/core/Time.h"

namespace {

using nlohmann::json;

template <class T>
bool Take(const json& object, const char* key, T& out) {
    auto it = object.find(key);
    if (it == object.end()) return true;  // absent keys keep the default
    if constexpr (std::is_same_v<T, std::string>) {
        if (!it->is_string()) return false;
        out = it->get<std::string>();
    } else {
        if (!it->is_number_integer()) return false;
        const auto v = it->get<int64_t>();
        if (v < INT32_MIN || v > INT32_MAX) return false;
        out = static_cast<int32_t>(v);
    }
    return true;
}

}  // namespace

bool FirebaseFuncResult::ReadInto(const json& object) {
    return Take(object, "code", code) && Take(object, "error", error) && Take(object, "error_msg", error_msg);
}

std::string FirebaseFuncResult::ToJson() const {
    nlohmann::ordered_json out;
    out["code"] = code;
    out["error"] = error;
    out["error_msg"] = error_msg;
    return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<FirebaseFuncResult> FirebaseFuncResult::Parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const json object = json::parse(text, nullptr, false);
    FirebaseFuncResult result;
    if (!object.is_object() || !result.ReadInto(object)) return std::nullopt;
    return result;
}

std::string BattleMatchResult::ToJson() const {
    nlohmann::ordered_json out;
    out["code"] = code;
    out["error"] = error;
    out["error_msg"] = error_msg;
    out["muid"] = muid;
    return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::optional<BattleMatchResult> BattleMatchResult::Parse(std::string_view text) {
    if (text.empty()) return std::nullopt;
    const json object = json::parse(text, nullptr, false);
    BattleMatchResult result;
    if (!object.is_object() || !result.ReadInto(object) || !Take(object, "muid", result.muid)) return std::nullopt;
    return result;
}

namespace BattleBackend {

platform::Task CallCloudFunction(platform::cloud::FunctionsClient* client, bool devMode, std::string funcName,
                                 json data, std::function<void(const std::string&)> OnComplete,
                                 double timeoutSeconds) {
    const std::string name = devMode ? std::string(MatchManager::PATH_DEV_FIREBASE_FUNC) + funcName : funcName;
    // Shared with the answer: whichever of the answer and the time-out comes
    // first is delivered, the other is dropped.
    struct Pending {
        bool answered = false;
        std::function<void(const std::string&)> OnComplete;
        void Deliver(const std::string& text) {
            if (answered) return;
            answered = true;
            if (OnComplete) OnComplete(text);
        }
    };
    auto pending = std::make_shared<Pending>();
    pending->OnComplete = std::move(OnComplete);
    auto failure = [name](std::string_view kind, std::string_view message) {
        FirebaseFuncResult result;
        result.code = -1;
        result.error = name;
        result.error_msg = platform::Format("{0}\n{1}\n{2}\n{3}", std::string(kind) + ": " + std::string(message),
                                            std::string(message), "CallFirebaseCloudFunction", "");
        return result.ToJson();
    };
    if (!client) {
        pending->Deliver(failure("Unavailable", "the cloud functions are not started"));
        co_return;
    }
    client->Call(name, std::move(data), [pending, failure](const platform::cloud::FunctionResult& result) {
        if (result.error)
            pending->Deliver(failure(platform::cloud::ErrorCodeName(result.error.code), result.error.message));
        else
            pending->Deliver(result.data);
    });
    // The time-out runs beside the task, on the frames' real time: a stopped
    // task still ends in an answer.
    const double deadline = platform::Time::realtimeSinceStartup() + timeoutSeconds;
    auto watch = std::make_shared<std::function<void()>>();
    std::weak_ptr<std::function<void()>> weakWatch = watch;
    *watch = [pending, failure, deadline, weakWatch] {
        if (pending->answered) return;
        if (platform::Time::realtimeSinceStartup() >= deadline) {
            pending->Deliver(failure("Timeout", "no answer in time"));
            return;
        }
        if (auto again = weakWatch.lock()) platform::Dispatch::Post([again] { (*again)(); });
    };
    // The watch holds the call, never the other way round: it ends itself at
    // the first frame after the answer, and nothing is left held in a cycle
    // when the dispatch queue is dropped with calls still unanswered.
    platform::Dispatch::Post([watch] { (*watch)(); });
    // The frame's `pending` keeps it alive; the condition holds only a plain
    // pointer (an owning capture in an awaiter temporary is not safe here).
    const Pending* waiting = pending.get();
    co_await platform::WaitUntil([waiting] { return waiting->answered; });
}

}  // namespace BattleBackend
