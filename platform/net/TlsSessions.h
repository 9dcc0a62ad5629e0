#pragma once
// The TLS sessions one client keeps, so that its next connection to a server
// resumes an earlier connection's session: no certificate signed by the
// server and verified by the client again. curl keeps a session for the host
// name and port it was made for, and checks the host name of the certificate
// the session holds (verified when it was made) on every connection all the
// same. One per client: a client's connections all trust the same
// certificates, so a session is never offered under another trust.
//
// Not locked: the transfers that use it run on one thread at a time (a
// client's network thread), and it is made before and ended after them.

namespace platform::net {

class TlsSessions {
public:
    TlsSessions();
    // After every curl handle that used it has been cleaned up.
    ~TlsSessions();
    TlsSessions(const TlsSessions&) = delete;
    TlsSessions& operator=(const TlsSessions&) = delete;

    // Lets a curl easy handle (a CURL*) resume and keep the sessions.
    void Use(void* curlEasy) const;

private:
    void* m_share = nullptr;  // a CURLSH*
};

}  // namespace platform::net
