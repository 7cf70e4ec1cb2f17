#include "security/tls_files.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/stat.h>

namespace vestra {

namespace {

using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;

// Only the oldest error in OpenSSL's queue goes into the message.
[[noreturn]] void fail(const std::string& what)
{
    char buffer[256] = {};
    ERR_error_string_n(ERR_get_error(), buffer, sizeof buffer);
    throw std::runtime_error(what + ": " + buffer);
}

KeyPtr newKey()
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    if (!key)
        fail("key generation failed");
    return KeyPtr(key, EVP_PKEY_free);
}

void addExtension(X509* cert, X509* issuer, int nid, const char* value)
{
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    // Giving the context both issuer and subject lets "hash" compute the subject key identifier
    // and "keyid:always" copy the issuer's identifier.
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext || !X509_add_ext(cert, ext, -1))
        fail("certificate extension failed");
    // X509_add_ext keeps its own copy, so the local extension is freed here.
    X509_EXTENSION_free(ext);
}

CertPtr newCertificate(EVP_PKEY* key, const char* commonName, long validDays)
{
    CertPtr cert(X509_new(), X509_free);
    if (!cert)
        fail("certificate allocation failed");
    // The value 2 means X.509 version 3, which extensions require.
    X509_set_version(cert.get(), 2);
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1)
        fail("random serial failed");
    // Clearing the top bit keeps the 128-bit serial positive once it is encoded as an ASN.1
    // INTEGER.
    serial[0] &= 0x7f;
    BIGNUM* bn = BN_bin2bn(serial, sizeof serial, nullptr);
    BN_to_ASN1_INTEGER(bn, X509_get_serialNumber(cert.get()));
    BN_free(bn);
    // Validity starts an hour back, so clients whose clocks run slightly behind still accept the
    // certificate.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    // For the server's 825 days, this is 825 × 86,400 = 71,280,000 seconds from now.
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), validDays * 24 * 3600);
    X509_set_pubkey(cert.get(), key);
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Vestra School Server"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>(commonName), -1, -1,
                               0);
    return cert;
}

// umask applies only when fopen creates the file: 077 gives a new key file mode 600 and 022 gives
// 644. The later permissions call also narrows a key file that already existed.
void writeFile(const std::filesystem::path& path, bool secret, const auto& writer)
{
    std::filesystem::create_directories(path.parent_path());
    mode_t old = umask(secret ? 077 : 022);
    FILE* file = std::fopen(path.c_str(), "wb");
    // umask is process-wide, so it is restored at once.
    umask(old);
    if (!file)
        throw std::runtime_error("cannot write " + path.string());
    bool ok = writer(file);
    std::fclose(file);
    if (!ok)
        fail("cannot write " + path.string());
    if (secret)
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

} // namespace

TlsFiles defaultTlsFiles(const std::filesystem::path& dataDir)
{
    auto dir = dataDir / "tls";
    // All four paths sit in a tls directory under dataDir.
    return {dir / "ca.crt", dir / "ca.key", dir / "server.crt", dir / "server.key"};
}

void generateTlsFiles(const TlsFiles& files)
{
    KeyPtr caKey = newKey();
    CertPtr ca = newCertificate(caKey.get(), "Vestra School Private CA", 3650);
    // Issuer equal to subject makes the CA self-issued. It is also signed with its own key below.
    X509_set_issuer_name(ca.get(), X509_get_subject_name(ca.get()));
    // pathlen:0 lets this CA sign end-entity certificates only, never further CAs.
    addExtension(ca.get(), ca.get(), NID_basic_constraints, "critical,CA:TRUE,pathlen:0");
    addExtension(ca.get(), ca.get(), NID_key_usage, "critical,keyCertSign,cRLSign");
    addExtension(ca.get(), ca.get(), NID_subject_key_identifier, "hash");
    if (!X509_sign(ca.get(), caKey.get(), EVP_sha256()))
        fail("signing the CA failed");

    KeyPtr serverKey = newKey();
    CertPtr server = newCertificate(serverKey.get(), "localhost", 825);
    X509_set_issuer_name(server.get(), X509_get_subject_name(ca.get()));
    addExtension(server.get(), ca.get(), NID_basic_constraints, "critical,CA:FALSE");
    addExtension(server.get(), ca.get(), NID_key_usage, "critical,digitalSignature,keyEncipherment");
    addExtension(server.get(), ca.get(), NID_ext_key_usage, "serverAuth");
    addExtension(server.get(), ca.get(), NID_subject_alt_name, "IP:127.0.0.1,IP:::1,DNS:localhost");
    // Copies the identifier that the CA got from the subject key identifier added above.
    addExtension(server.get(), ca.get(), NID_authority_key_identifier, "keyid:always");
    if (!X509_sign(server.get(), caKey.get(), EVP_sha256()))
        fail("signing the server certificate failed");

    // The private keys are written unencrypted (no cipher, no passphrase). Only the mode-600
    // permissions protect them.
    writeFile(files.caKey, true, [&](FILE* f) {
        return PEM_write_PrivateKey(f, caKey.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
    writeFile(files.caCert, false, [&](FILE* f) { return PEM_write_X509(f, ca.get()) == 1; });
    writeFile(files.serverKey, true, [&](FILE* f) {
        return PEM_write_PrivateKey(f, serverKey.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
    writeFile(files.serverCert, false, [&](FILE* f) { return PEM_write_X509(f, server.get()) == 1; });
}

} // namespace vestra
