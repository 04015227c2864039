// Validators of the signed-in answers: an entity tag made of the account, its data version and everything else the
// answer depends on (path, query, the caller's today), and the If-None-Match test that lets a repeat read answer
// 304 without loading or writing the lists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "domain/date.hpp"
#include "http/message.hpp"

namespace orbela::api {

// A weak tag (the same for every content coding of the answer): W/"<account>.<version>.<digest of the request>".
// The account is written out, so another account's tag can never match.
std::string entity_tag(std::int64_t account, std::int64_t version, std::string_view target, domain::Date today);

// Whether an If-None-Match value (a list of tags, or "*") names `tag` under the weak comparison.
bool none_match_hits(std::string_view if_none_match, std::string_view tag);

// Sets ETag and the caching fields of a validated answer: kept privately, checked with the service before each use.
void set_validators(http::Response& res, std::string_view tag);

// The bodiless 304 of a read whose tag still holds.
http::Response not_modified(std::string_view tag);

}  // namespace orbela::api
