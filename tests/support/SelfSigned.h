#pragma once
// A certificate for 127.0.0.1 signed by itself: valid in form (its name and
// its address in the alternative names), trusted by no one unless told to.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <string>

namespace testing_support {

struct SelfSigned {
    SelfSigned() {
        key = EVP_RSA_gen(2048);
        cert = X509_new();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1,
                                   -1, 0);
        X509_set_issuer_name(cert, name);
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
        if (X509_EXTENSION* names = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, "IP:127.0.0.1")) {
            X509_add_ext(cert, names, -1);
            X509_EXTENSION_free(names);
        }
        X509_sign(cert, key, EVP_sha256());
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
    SelfSigned(const SelfSigned&) = delete;
    SelfSigned& operator=(const SelfSigned&) = delete;

    // The certificate and the key as PEM files; false when one cannot be written.
    bool WritePem(const std::string& certFile, const std::string& keyFile) const {
        FILE* out = std::fopen(certFile.c_str(), "w");
        if (!out) return false;
        bool written = PEM_write_X509(out, cert) == 1;
        std::fclose(out);
        out = std::fopen(keyFile.c_str(), "w");
        if (!out) return false;
        written = PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1 && written;
        std::fclose(out);
        return written;
    }

    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
};

}  // namespace testing_support
