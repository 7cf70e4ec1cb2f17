#pragma once
// SQL over payment request keys: the key a client sends with every attempt
// of one payment or correction, kept with the SHA-256 of the request's
// fields and the payment it recorded, so that a repeated attempt is
// answered with that payment instead of recording another.

#include "core/database.h"

#include <cstdint>
#include <optional>
#include <string>

namespace vestra {

struct StoredRequestKey {
    std::string requestHash;
    std::int64_t paymentId = 0;
};

class RequestKeyRepository {
public:
    explicit RequestKeyRepository(Connection& db) : db_(db) {}

    std::optional<StoredRequestKey> find(const std::string& key);
    // False, writing nothing, when the key is already stored.
    bool insert(const std::string& key, const std::string& requestHash, std::int64_t paymentId, std::int64_t userId,
                const std::string& now);
    // Removes the keys stored before `cutoff` (a time text as `now` above,
    // or a date); returns how many.
    int removeBefore(const std::string& cutoff);

private:
    Connection& db_;
};

} // namespace vestra
