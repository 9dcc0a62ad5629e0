#pragma once
// What both battle modes stand on: the answer records of the cloud functions,
// the match outcome code, and the one place a cloud function is called.
//
// A call always ends in its OnComplete, once: with the function's JSON text,
// or with a FirebaseFuncResult of code -1 when the call did not complete (no
// network, refused, raised, or no answer within the time-out).

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/scene/Task.h"

namespace platform::cloud {
class FunctionsClient;
}

enum class MatchResultCode : int32_t {
    UNKNOWN = 0,
    MATCH_SUCCESS = 1,
    ENTER_QUEUE_FAIL = 100,
    TIMEOUT = 101,
    FAIL_GRADE_SCALE_UP = 102,
};

struct FirebaseFuncResult {
    int32_t code = 0;  // 0 success, -1 local failure, else the function's own code
    std::string error;
    std::string error_msg;

    // {"code","error","error_msg"} in that order.
    std::string ToJson() const;
    // Nothing when the text is empty, not an object, or a key has the wrong kind.
    static std::optional<FirebaseFuncResult> Parse(std::string_view text);

protected:
    bool ReadInto(const nlohmann::json& object);
};

struct BattleMatchResult : FirebaseFuncResult {
    std::string muid;  // the match the server assigned; empty when none

    std::string ToJson() const;
    static std::optional<BattleMatchResult> Parse(std::string_view text);
};

namespace BattleBackend {

// Seconds a call may take before it ends in a -1 record.
inline constexpr double kCallTimeoutSeconds = 15;

// The call task: `funcName` (with the prefix "dev_v2_" in developer mode)
// called on `client` with `data`; OnComplete hears the answer text once.
// Stopping the task ends its wait but not the call: the answer (or the
// time-out record, when it runs out first) is still delivered.
platform::Task CallCloudFunction(platform::cloud::FunctionsClient* client, bool devMode, std::string funcName,
                                 nlohmann::json data, std::function<void(const std::string&)> OnComplete,
                                 double timeoutSeconds = kCallTimeoutSeconds);

}  // namespace BattleBackend
