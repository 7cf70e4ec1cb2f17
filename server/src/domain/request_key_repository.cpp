/*
 * Stores payment request keys in payment_request_keys, one row per key. find returns the stored
 * hash and payment id, insert adds a row only when the key is new, and removeBefore deletes rows
 * whose created_at text sorts before a cutoff.
 */
#include "domain/request_key_repository.h"

namespace vestra {

std::optional<StoredRequestKey> RequestKeyRepository::find(const std::string& key)
{
    auto q = db_.prepare("SELECT request_hash, payment_id FROM payment_request_keys WHERE request_key = ?");
    q.bindAll(key);
    if (!q.step())
        return std::nullopt;
    return StoredRequestKey{q.text(0), q.int64(1)};
}

bool RequestKeyRepository::insert(const std::string& key, const std::string& requestHash, std::int64_t paymentId,
                                  std::int64_t userId, const std::string& now)
{
    db_.prepare("INSERT INTO payment_request_keys (request_key, request_hash, payment_id, user_id, created_at) "
                "VALUES (?, ?, ?, ?, ?) ON CONFLICT (request_key) DO NOTHING")
        .bindAll(key, requestHash, paymentId, userId, now)
        .run();
    // ON CONFLICT DO NOTHING leaves changes() at 0 for a key already present, so true means this
    // call wrote the row and false means an earlier attempt did.
    return db_.changes() == 1;
}

int RequestKeyRepository::removeBefore(const std::string& cutoff)
{
    db_.prepare("DELETE FROM payment_request_keys WHERE created_at < ?").bindAll(cutoff).run();
    return db_.changes();
}

} // namespace vestra
