#pragma once
// Throwaway TLS identities for loopback tests: a key and a certificate for
// the names given (subject alternative names such as "IP:127.0.0.1" or
// "DNS:localhost"), signed by itself or by a test authority. Valid for an
// hour either side of now. Keys are P-256, or RSA 2048 where a figure
// should show what that handshake costs. Link OpenSSL's crypto library.

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace testing_support {

class TestCertificate {
public:
    enum class Key { P256, Rsa2048 };

    // An authority that signs others (and names no host).
    static TestCertificate Authority(const std::string& commonName) {
        return TestCertificate(commonName, "", nullptr, true, Key::P256);
    }
    // A server's certificate for `altNames` ("IP:127.0.0.1,DNS:localhost"),
    // signed by `issuer`, or by itself when there is none.
    static TestCertificate Server(const std::string& altNames, const TestCertificate* issuer = nullptr,
                                  Key kind = Key::P256) {
        return TestCertificate("lumo test server", altNames, issuer, false, kind);
    }

    TestCertificate(TestCertificate&& other) noexcept : key(other.key), cert(other.cert) {
        other.key = nullptr;
        other.cert = nullptr;
    }
    TestCertificate(const TestCertificate&) = delete;
    TestCertificate& operator=(const TestCertificate&) = delete;
    ~TestCertificate() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }

    std::string CertificatePem() const {
        BIO* out = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(out, cert);
        char* data = nullptr;
        const long size = BIO_get_mem_data(out, &data);
        std::string pem(data, static_cast<size_t>(size));
        BIO_free(out);
        return pem;
    }
    // Writes the certificate as PEM to `file` and returns the file's path text.
    std::string WriteCertificate(const std::filesystem::path& file) const {
        std::ofstream(file, std::ios::binary) << CertificatePem();
        return file.string();
    }
    // The certificate and the key as PEM files, as a server's settings name
    // them; false when one cannot be written.
    bool WritePem(const std::filesystem::path& certFile, const std::filesystem::path& keyFile) const {
        BIO* out = BIO_new(BIO_s_mem());
        const bool encoded = PEM_write_bio_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
        char* data = nullptr;
        const long size = BIO_get_mem_data(out, &data);
        const std::string keyPem(data, static_cast<size_t>(size));
        BIO_free(out);
        std::ofstream certOut(certFile, std::ios::binary);
        certOut << CertificatePem();
        std::ofstream keyOut(keyFile, std::ios::binary);
        keyOut << keyPem;
        return encoded && certOut.flush().good() && keyOut.flush().good();
    }

    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;

private:
    TestCertificate(const std::string& commonName, const std::string& altNames, const TestCertificate* issuer,
                    bool authority, Key kind) {
        static long serial = 1;
        key = kind == Key::Rsa2048 ? EVP_RSA_gen(2048) : EVP_EC_gen("P-256");
        cert = X509_new();
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), serial++);
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName.c_str()),
                                   -1, -1, 0);
        X509* signer = issuer ? issuer->cert : cert;
        X509_set_issuer_name(cert, X509_get_subject_name(signer));
        X509V3_CTX context;
        X509V3_set_ctx_nodb(&context);
        X509V3_set_ctx(&context, signer, cert, nullptr, nullptr, 0);
        // A self-signed server certificate is its own authority, as one made
        // with `openssl req -x509` is.
        const bool signsItself = authority || !issuer;
        AddExtension(context, NID_basic_constraints, signsItself ? "critical,CA:TRUE" : "critical,CA:FALSE");
        if (authority) AddExtension(context, NID_key_usage, "critical,keyCertSign,cRLSign");
        if (!issuer && !authority) AddExtension(context, NID_key_usage, "critical,digitalSignature,keyCertSign");
        if (issuer) AddExtension(context, NID_key_usage, "critical,digitalSignature");
        if (!authority) AddExtension(context, NID_ext_key_usage, "serverAuth");
        if (!altNames.empty()) AddExtension(context, NID_subject_alt_name, altNames);
        X509_sign(cert, issuer ? issuer->key : key, EVP_sha256());
    }

    void AddExtension(X509V3_CTX& context, int nid, const std::string& value) {
        X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value.c_str());
        X509_add_ext(cert, extension, -1);
        X509_EXTENSION_free(extension);
    }
};

// The identities the TLS tests meet: an authority with what it signed for
// this machine and for another host, two self-signed certificates for this
// machine, and what another authority signed for it.
struct TlsIdentities {
    TestCertificate authority = TestCertificate::Authority("lumo test authority");
    TestCertificate otherAuthority = TestCertificate::Authority("another authority");
    TestCertificate selfSigned = TestCertificate::Server("IP:127.0.0.1,DNS:localhost");
    TestCertificate otherSelfSigned = TestCertificate::Server("IP:127.0.0.1,DNS:localhost");
    TestCertificate signedByAuthority = TestCertificate::Server("IP:127.0.0.1,DNS:localhost", &authority);
    TestCertificate forAnotherHost = TestCertificate::Server("DNS:cards.example", &authority);
    TestCertificate signedByOther = TestCertificate::Server("IP:127.0.0.1", &otherAuthority);
};

// The cases every https client of the game is held to: the server's
// certificate, the file the client is told to trust besides the system's
// store (written into `dir`), and whether the client must accept.
struct TrustCase {
    const char* name;
    const TestCertificate& server;
    std::string caFile;
    bool accepted;
};
inline std::vector<TrustCase> TrustCases(const TlsIdentities& id, const std::filesystem::path& dir) {
    const std::string selfSignedFile = id.selfSigned.WriteCertificate(dir / "server.pem");
    const std::string authorityFile = id.authority.WriteCertificate(dir / "authority.pem");
    return {
        {"the self-signed certificate the file holds", id.selfSigned, selfSignedFile, true},
        {"a certificate the file's authority signed", id.signedByAuthority, authorityFile, true},
        {"another self-signed certificate", id.otherSelfSigned, selfSignedFile, false},
        {"the file's authority, for another host name", id.forAnotherHost, authorityFile, false},
        {"another authority's certificate", id.signedByOther, authorityFile, false},
        {"no file: the system's store alone", id.selfSigned, "", false},
    };
}

}  // namespace testing_support
