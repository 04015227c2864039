/*
 * Ties an answer to a tag so that a repeat read can be recognised: entity_tag derives the tag,
 * none_match_hits looks for it in the client's list, and set_validators puts it on full answers
 * and 304s alike.
 */
#include "api/conditional.hpp"

#include <charconv>

#include "http/compression.hpp"

namespace orbela::api {

namespace bhttp = boost::beast::http;

namespace {

// FNV-1a, 64 bits: stable across builds and machines, so every node of the service gives the same tag.
struct Digest {
  std::uint64_t value = 14695981039346656037ull;
  void add(std::string_view bytes) {
    for (unsigned char c : bytes) {
      value ^= c;
      value *= 1099511628211ull;
    }
    add_separator();
  }
  // Valid UTF-8 has no 0xff byte, so this marks where a part ends: "ab" then "c" digests
  // differently from "a" then "bc".
  void add_separator() {
    value ^= 0xff;
    value *= 1099511628211ull;
  }
};

std::string_view opaque(std::string_view tag) {
  if (tag.starts_with("W/")) tag.remove_prefix(2);
  return tag;
}

}  // namespace

std::string entity_tag(std::int64_t account, std::int64_t version, std::string_view target, domain::Date today) {
  Digest d;
  // A fragment does not change the answer, so it must not change the tag.
  if (auto hash = target.find('#'); hash != std::string_view::npos) target = target.substr(0, hash);
  d.add(target);
  d.add(today.key());
  // The longest tag fits: 3 opening characters, two numbers of up to 20, two dots, 16 hex digits
  // and a quote make 63.
  char text[80] = "W/\"";
  char* p = text + 3;
  p = std::to_chars(p, text + sizeof text, account).ptr;
  *p++ = '.';
  p = std::to_chars(p, text + sizeof text, version).ptr;
  *p++ = '.';
  static constexpr char kHex[] = "0123456789abcdef";
  for (int shift = 60; shift >= 0; shift -= 4) *p++ = kHex[(d.value >> shift) & 0xf];
  *p++ = '"';
  return std::string(text, p);
}

bool none_match_hits(std::string_view header, std::string_view tag) {
  const std::string_view wanted = opaque(tag);
  while (!header.empty()) {
    auto comma = header.find(',');
    std::string_view item = header.substr(0, comma);
    header = comma == std::string_view::npos ? std::string_view() : header.substr(comma + 1);
    while (!item.empty() && (item.front() == ' ' || item.front() == '\t')) item.remove_prefix(1);
    while (!item.empty() && (item.back() == ' ' || item.back() == '\t')) item.remove_suffix(1);
    // Both sides lose their W/ prefix first, so W/"x" matches "x"; empty items, as in "a,,b", are
    // skipped.
    if (item == "*" || (!item.empty() && opaque(item) == wanted)) return true;
  }
  return false;
}

void set_validators(http::Response& res, std::string_view tag) {
  res.set(bhttp::field::etag, tag);
  res.set(bhttp::field::cache_control, "private, no-cache");
  http::add_vary(res, "Authorization");
  http::add_vary(res, "Accept-Encoding");
}

http::Response not_modified(std::string_view tag) {
  http::Response res{http::Status::not_modified, 11};
  set_validators(res, tag);
  return res;
}

}  // namespace orbela::api
