// What every request must satisfy before it is dispatched, and the headers every answer carries.
//
// Framing: one Host header, and a Transfer-Encoding, when sent, that is the single coding "chunked" (a body under
// any other coding would be read undecoded). JSON endpoints: a POST, PUT or PATCH with a body sends it as
// application/json, so no form or text/plain post, which a browser sends cross-site without asking first,
// reaches them. Answers: nosniff, no referrer, a content security policy, and HSTS when the client came over HTTPS.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/message.hpp"

namespace orbela::http {

// A refusal of the request's framing (400), or nullopt when it is sound. Called once the headers are read.
std::optional<std::string> framing_refusal(const Request& header);

// Whether a Content-Type value names JSON ("application/json", any parameters, any case).
bool is_json_media_type(std::string_view content_type);

// 415 for a write to a JSON endpoint whose body is not sent as JSON; nullopt when the request may go on.
std::optional<Response> media_type_refusal(const Request& req);

struct PagePolicyOptions {
  // Origins the pages may call besides their own ("http://127.0.0.1:8080"): the service's own address.
  std::vector<std::string> connect_origins;
  // Google sign-in is offered: its script, style sheet, frame and calls are allowed.
  bool google_sign_in = false;
};

// The Content-Security-Policy of the web build's pages and files: scripts only from the site (no inline script),
// no framing of the pages, no plugins; styles from the site or made at run time.
std::string page_security_policy(const PagePolicyOptions& options);
// The policy of the JSON answers: they load and frame nothing.
inline constexpr std::string_view kApiSecurityPolicy = "default-src 'none'; frame-ancestors 'none'";

struct AnswerHeaders {
  std::string page_policy = page_security_policy({});
  std::string api_prefix = "/api";  // paths at and under it are JSON endpoints
};

// Whether a path is at or under the prefix ("/api", "/api/ping"; not "/apis").
bool under_prefix(std::string_view path, std::string_view prefix);

// Adds the headers every answer carries; `https` when the client is known to have come over HTTPS.
void add_answer_headers(Response& res, std::string_view path, bool https, const AnswerHeaders& headers);

}  // namespace orbela::http
