/*
 * Decides which browser origins may read answers across sites: a preflight gets a complete
 * response of its own, while an ordinary response is extended in place by decorate. Both go
 * through allowed, an exact text match against the configured set.
 */
#include "http/cors.hpp"

#include "http/compression.hpp"

namespace orbela::http {

namespace {
constexpr const char* kMethods = "GET, POST, PUT, PATCH, DELETE";
constexpr const char* kHeaders = "Content-Type, Authorization, X-Client-Date, If-None-Match";
}  // namespace

Cors::Cors(const std::vector<std::string>& origins) : origins_(origins.begin(), origins.end()) {}

// A request without an Origin header reads as an empty text, so it is refused whatever the set
// holds.
bool Cors::allowed(std::string_view origin) const { return !origin.empty() && origins_.contains(origin); }

bool Cors::is_preflight(const Request& req) {
  return req.method() == Verb::options && req.count(bhttp::field::origin) &&
         req.count(bhttp::field::access_control_request_method);
}

Response Cors::preflight(const Request& req) const {
  auto origin = req[bhttp::field::origin];
  if (!allowed(origin)) return error_response(Status::forbidden, "This origin is not allowed.");
  Response res = empty_response(Status::no_content);
  res.set(bhttp::field::access_control_allow_origin, origin);
  res.set(bhttp::field::access_control_allow_methods, kMethods);
  res.set(bhttp::field::access_control_allow_headers, kHeaders);
  res.set(bhttp::field::access_control_max_age, "600");
  // The answer names one origin, so a cache must keep it apart from answers to other origins.
  res.set(bhttp::field::vary, "Origin");
  return res;
}

void Cors::decorate(const Request& req, Response& res) const {
  auto origin = req[bhttp::field::origin];
  if (!allowed(origin)) return;
  res.set(bhttp::field::access_control_allow_origin, origin);
  res.set(bhttp::field::access_control_expose_headers, "Retry-After, ETag");
  add_vary(res, "Origin");
}

}  // namespace orbela::http
