#pragma once
// A private certificate authority and a server certificate for 127.0.0.1 and
// localhost, made with OpenSSL when the school brings no certificate of its own.

#include <filesystem>

namespace vestra {

struct TlsFiles {
    std::filesystem::path caCert;
    std::filesystem::path caKey;
    std::filesystem::path serverCert;
    std::filesystem::path serverKey;
};

TlsFiles defaultTlsFiles(const std::filesystem::path& dataDir);

// Writes the four files (keys with mode 600). Throws std::runtime_error.
void generateTlsFiles(const TlsFiles& files);

} // namespace vestra
