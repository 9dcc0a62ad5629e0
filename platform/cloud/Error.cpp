/*
 * Gives each error code its printable name and builds Error values from a code and a message.
 */
#include "platform/cloud/Error.h"

namespace platform::cloud {

std::string_view ErrorCodeName(ErrorCode code) {
    switch (code) {
        case ErrorCode::None: return "None";
        case ErrorCode::PermissionDenied: return "PermissionDenied";
        case ErrorCode::Disconnected: return "Disconnected";
        case ErrorCode::WriteFailed: return "WriteFailed";
        case ErrorCode::InvalidPath: return "InvalidPath";
        case ErrorCode::InvalidData: return "InvalidData";
        case ErrorCode::NotFound: return "NotFound";
        case ErrorCode::InvalidArgument: return "InvalidArgument";
        case ErrorCode::Unauthenticated: return "Unauthenticated";
        case ErrorCode::Internal: return "Internal";
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new code lacks its case.
    return "Unknown";
}

Error MakeError(ErrorCode code, std::string message) { return Error{code, std::move(message)}; }

}  // namespace platform::cloud
