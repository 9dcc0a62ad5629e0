#pragma once
// The networked side of a DatabaseClient: the link and one stream per
// subscription, with the follower's copy of its node.

#include <cstdint>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/cloud/DatabaseClient.h"
#include "platform/cloud/RemoteLink.h"

namespace platform::cloud {

struct DatabaseClient::Remote {
    explicit Remote(RemoteLink& l) : link(l) {}
    struct Follow {
        RemoteLink::StreamId stream = 0;
        uint64_t generation = 0;
        nlohmann::json copy;
        double backoff = 0;
    };
    RemoteLink& link;
    uint64_t tokenListener = 0;
    std::map<SubscriptionId, Follow> follows;
};

}  // namespace platform::cloud
