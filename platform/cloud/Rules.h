#pragma once
// Access rules of the database: asked for every read, subscription and write a
// client makes, with the client's identity and the data as it stands. Server
// code (the functions) writes with the admin access of Database, which the
// rules never see.

#include <nlohmann/json.hpp>

#include "platform/cloud/DatabasePath.h"
#include "platform/cloud/Identity.h"

namespace platform::cloud {

enum class Access { Read, Write };

class Rules {
public:
    virtual ~Rules() = default;
    // True when `who` may read (or write) the node at `keys` and everything
    // below it; `root` is the whole tree before the operation.
    virtual bool Allows(Access access, const PathKeys& keys, const Identity& who,
                        const nlohmann::json& root) const = 0;
    // Writes only, after Allows: whether `value` may replace the node at
    // `keys` (null removes it).
    virtual bool AllowsValue(const PathKeys& keys, const Identity& who, const nlohmann::json& root,
                             const nlohmann::json& value) const {
        (void)keys, (void)who, (void)root, (void)value;
        return true;
    }
};

}  // namespace platform::cloud
