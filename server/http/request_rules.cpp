#include "http/request_rules.hpp"

#include <boost/beast/http/rfc7230.hpp>

#include <cctype>

namespace orbela::http {

namespace {

bool iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::string> framing_refusal(const Request& header) {
  if (header.count(bhttp::field::host) > 1) return "The request has more than one Host header.";
  auto codings = header.equal_range(bhttp::field::transfer_encoding);
  if (codings.first != codings.second) {
    bool lone_chunked = std::next(codings.first) == codings.second;
    if (lone_chunked) {
      std::size_t count = 0;
      for (const auto& coding : bhttp::token_list(codings.first->value())) {
        ++count;
        lone_chunked = lone_chunked && iequals(coding, "chunked");
      }
      lone_chunked = lone_chunked && count == 1;
    }
    if (!lone_chunked) return "Transfer-Encoding other than chunked is not supported.";
  }
  return std::nullopt;
}

bool is_json_media_type(std::string_view content_type) {
  return iequals(trim(content_type.substr(0, content_type.find(';'))), "application/json");
}

std::optional<Response> media_type_refusal(const Request& req) {
  Verb method = req.method();
  if (method != Verb::post && method != Verb::put && method != Verb::patch) return std::nullopt;
  auto type = req.find(bhttp::field::content_type);
  // A write without a body names no media type; a body, or a type that is sent, must be JSON.
  if (type == req.end() ? req.body().empty() : is_json_media_type(type->value())) return std::nullopt;
  return error_response(Status::unsupported_media_type, "The request body must be JSON (Content-Type: application/json).");
}

std::string page_security_policy(const PagePolicyOptions& options) {
  // Google's identity script, its button's style sheet and frame, and the calls the script makes.
  constexpr std::string_view google = "https://accounts.google.com/gsi/";
  // Styles may be inline: dialogs lock the page's scroll and the text editor sets its base look with style elements
  // made at run time. Scripts may not. Images may come from any HTTPS address: notes and descriptions show images
  // by link (no referrer goes with them).
  std::string script = "'self'", style = "'self' 'unsafe-inline'", connect = "'self'", frame = "'none'";
  for (const auto& origin : options.connect_origins) connect += " " + origin;
  if (options.google_sign_in) {
    script += " https://accounts.google.com/gsi/client";
    style += " https://accounts.google.com/gsi/style";
    connect += " " + std::string(google);
    frame = google;
  }
  return "default-src 'self'; script-src " + script + "; style-src " + style + "; connect-src " + connect +
         "; img-src 'self' data: blob: https:; font-src 'self' data:; frame-src " + frame +
         "; worker-src 'self'; manifest-src 'self'; object-src 'none'; base-uri 'self'; form-action 'self'; "
         "frame-ancestors 'none'";
}

bool under_prefix(std::string_view path, std::string_view prefix) {
  return path.starts_with(prefix) && (path.size() == prefix.size() || path[prefix.size()] == '/');
}

void add_answer_headers(Response& res, std::string_view path, bool https, const AnswerHeaders& headers) {
  res.set("X-Content-Type-Options", "nosniff");
  res.set("Referrer-Policy", "no-referrer");
  res.set("Content-Security-Policy",
          under_prefix(path, headers.api_prefix) ? std::string(kApiSecurityPolicy) : headers.page_policy);
  if (https) res.set(bhttp::field::strict_transport_security, "max-age=31536000");
}

}  // namespace orbela::http
