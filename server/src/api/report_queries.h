#pragma once
// Readers of the accountant's report queries (the day's collections, the
// audit trail): every bad parameter is a 422 with the parameter's name.
// They read an HttpRequest alone, so they can be tested and fuzzed on
// their own; whether the ids they name exist is the domain's question.

#include "api/http_message.h"
#include "domain/audit_trail.h"
#include "domain/collections.h"

#include <string>

namespace vestra {

// from, to (YYYY-MM-DD, UTC days, both included; from defaults to `to` or
// else `today`, to defaults to from; at most kMaxCollectionDays days),
// user_id, stage_id, page, per_page. Throws InputError 422.
CollectionsQuery readCollectionsQuery(const HttpRequest& req, const std::string& today);

// The longest search text of the audit trail, in characters.
inline constexpr std::size_t kMaxAuditSearchCharacters = 100;

// entity (one of kAuditEntities), user_id, from, to (YYYY-MM-DD, either may
// be left out; from not after to), q (trimmed, at most
// kMaxAuditSearchCharacters), page, per_page. Throws InputError 422.
AuditQuery readAuditQuery(const HttpRequest& req);

} // namespace vestra
