#pragma once
// The realtime database over HTTP, in its usual REST form: GET, PUT, PATCH,
// POST (a child with a generated key) and DELETE on "/{path}.json"; a GET
// that accepts "text/event-stream" follows the node: "put" {"path":"/",
// "data":...} first, then "put"/"patch" at relative paths, "keep-alive"
// meanwhile, and "cancel" (or "auth_revoked" once the token expires) when
// the rules stop the read. The rules are asked with the token's identity at
// every request and before every event.
//
// "/.lumo/link" is a stream of keep-alives only: the client's link state.

#include <memory>

#include "backend/server/Module.h"

namespace backend {

class RealtimeModule : public Module {
public:
    RealtimeModule();
    ~RealtimeModule() override;
    const char* Name() const override { return "realtime"; }
    void Install(ServerContext& context) override;

    struct Streams;

private:
    std::shared_ptr<Streams> m_streams;
};

// The events that take a follower's copy from `before` to `after`: a "put"
// at the deepest path where one child changed, else a "patch" of the changed
// children. Each entry is {"event", "path", "data"}.
nlohmann::json StreamDiff(const nlohmann::json& before, const nlohmann::json& after);

}  // namespace backend
