#pragma once
// The certificates a client trusts besides the system's store: the PEM file
// that the settings name for a self-hosted lumo-server (its own self-signed
// certificate, or the authority that signed it). Host names are verified all
// the same, and any other certificate is refused as before.

#include <memory>
#include <string>

namespace platform::net {

class TrustedCertificates {
public:
    // Every certificate of the PEM file at `path`. Nothing, with `error`
    // naming the file and the reason, when it cannot be read or holds no
    // certificate: a wrong file must fail loudly, never trust less or more.
    static std::shared_ptr<const TrustedCertificates> FromFile(const std::string& path, std::string& error);

    ~TrustedCertificates();
    TrustedCertificates(const TrustedCertificates&) = delete;
    TrustedCertificates& operator=(const TrustedCertificates&) = delete;

    struct Impl;

private:
    explicit TrustedCertificates(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
    friend void VerifyPeer(void* curlEasy, const TrustedCertificates* extra);
};

// Sets a curl easy handle (a CURL*) to verify the server's certificate and
// host name against the system's store and, when given, `extra`, which must
// outlive the transfer.
void VerifyPeer(void* curlEasy, const TrustedCertificates* extra);

}  // namespace platform::net
