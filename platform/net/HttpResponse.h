#pragma once
// What came back from one HTTP request.

#include <string>

namespace platform::net {

struct HttpResponse {
    int status = 0;     // the HTTP status; 0 when no answer came
    std::string body;   // the answer's body, as bytes
    std::string error;  // why no answer came; empty when one came, whatever its status
    bool timedOut = false;

    // An answer came and its status is 2xx.
    bool ok() const { return error.empty() && status >= 200 && status < 300; }
};

}  // namespace platform::net
