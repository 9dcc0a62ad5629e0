#include "platform/net/TrustedCertificates.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform::net {

struct TrustedCertificates::Impl {
    std::vector<X509*> certificates;
    ~Impl() {
        for (X509* certificate : certificates) X509_free(certificate);
    }
};

namespace {

// curl calls this for each new connection's context: the named certificates
// join its store, beside the system's certificates that curl loads into it.
CURLcode AddToStore(CURL*, void* sslContext, void* user) {
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslContext));
    for (X509* certificate : static_cast<const TrustedCertificates::Impl*>(user)->certificates)
        X509_STORE_add_cert(store, certificate);  // a certificate already there is no failure
    return CURLE_OK;
}

}  // namespace

TrustedCertificates::TrustedCertificates(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
TrustedCertificates::~TrustedCertificates() = default;

std::shared_ptr<const TrustedCertificates> TrustedCertificates::FromFile(const std::string& path, std::string& error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = "the certificate file " + path + " cannot be read: " + std::strerror(errno);
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    while (X509* certificate = PEM_read_X509(file, nullptr, nullptr, nullptr)) impl->certificates.push_back(certificate);
    std::fclose(file);
    // The loop ends at the first block that is not a certificate, or at the end.
    const unsigned long last = ERR_peek_last_error();
    const bool atEnd = ERR_GET_LIB(last) == ERR_LIB_PEM && ERR_GET_REASON(last) == PEM_R_NO_START_LINE;
    ERR_clear_error();
    if (impl->certificates.empty() || !atEnd) {
        error = "the certificate file " + path + " holds no PEM certificate that can be read";
        return nullptr;
    }
    return std::shared_ptr<const TrustedCertificates>(new TrustedCertificates(std::move(impl)));
}

void VerifyPeer(void* curlEasy, const TrustedCertificates* extra) {
    CURL* easy = static_cast<CURL*>(curlEasy);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!extra) return;
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &AddToStore);
    curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, extra->m_impl.get());
}

}  // namespace platform::net
