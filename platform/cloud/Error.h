#pragma once
// The failure of a database operation, a function call or a download. A
// default-constructed Error means success.

#include <string>
#include <string_view>

namespace platform::cloud {

enum class ErrorCode {
    None,
    PermissionDenied,  // the rules refuse this identity at this path
    Disconnected,      // no connection: the operation never reached the server
    WriteFailed,       // the server could not store the write
    InvalidPath,       // a path or key the database cannot hold
    InvalidData,       // a value the database cannot hold (bad JSON, bad keys)
    NotFound,          // no such function or stored file
    InvalidArgument,   // a function refused its parameters
    Unauthenticated,   // the caller has no identity
    Internal,          // a function failed or ended without an answer
};

struct Error {
    ErrorCode code = ErrorCode::None;
    std::string message;

    explicit operator bool() const { return code != ErrorCode::None; }
    bool ok() const { return code == ErrorCode::None; }
};

// "PermissionDenied", "Disconnected", ... ("None" for success).
std::string_view ErrorCodeName(ErrorCode code);

Error MakeError(ErrorCode code, std::string message);

}  // namespace platform::cloud
