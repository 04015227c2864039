/*
 * Turns the JSON text from an endpoint into a checked Manifest, picks from it the archive for a
 * platform, and fills in endpoint addresses. An update check goes from endpoint_url to
 * parse_manifest to choose_download. Wrongly typed members are refused while parsing, whereas a
 * missing or empty url or signature matters only when a download is chosen.
 */
#include "update/manifest.hpp"

#include <boost/json/parse.hpp>

#include <cctype>

namespace orbela::update {

namespace json = boost::json;

namespace {

// A missing member and a JSON null both give an empty optional; any other non-text is an error
// that starts with where.
std::expected<std::optional<std::string>, std::string> optional_text(const json::object& o, std::string_view name,
                                                                   std::string_view where) {
  const json::value* v = o.if_contains(name);
  if (!v || v->is_null()) return std::nullopt;
  if (!v->is_string()) return std::unexpected(std::string(where) + "\"" + std::string(name) + "\" must be a text");
  return std::string(v->get_string());
}

// Checks the bounds first, so a true result also means that the n characters exist and two can
// read them.
bool digits(std::string_view s, std::size_t at, std::size_t n) {
  if (at + n > s.size()) return false;
  for (std::size_t i = at; i < at + n; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

int two(std::string_view s, std::size_t at) { return (s[at] - '0') * 10 + (s[at + 1] - '0'); }

}  // namespace

// Checks the fixed part by position and the rest from index 19. The shortest accepted text has 20
// characters, as 2026-12-15T09:30:00Z has; the size test must stay ahead of the tests that index
// fixed positions.
bool is_rfc3339(std::string_view s) {
  // full-date "T" partial-time time-offset, e.g. 2026-12-15T09:30:00.5+01:00
  if (!digits(s, 0, 4) || s.size() < 20 || s[4] != '-' || !digits(s, 5, 2) || s[7] != '-' || !digits(s, 8, 2))
    return false;
  const int year = (s[0] - '0') * 1000 + (s[1] - '0') * 100 + two(s, 2);
  const int month = two(s, 5), day = two(s, 8);
  // February gets 29 days here, and the leap test below refuses day 29 in other years: 2024 and
  // 2000 pass, 2025 and 2100 do not.
  static constexpr int days_in[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12 || day < 1 || day > days_in[month - 1]) return false;
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (month == 2 && day == 29 && !leap) return false;
  if (s[10] != 'T' && s[10] != 't' && s[10] != ' ') return false;
  if (!digits(s, 11, 2) || s[13] != ':' || !digits(s, 14, 2) || s[16] != ':' || !digits(s, 17, 2)) return false;
  // Second 60 is let through for leap seconds, at whatever hour and minute.
  if (two(s, 11) > 23 || two(s, 14) > 59 || two(s, 17) > 60) return false;
  std::size_t i = 19;
  if (i < s.size() && s[i] == '.') {
    const std::size_t start = ++i;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
    if (i == start) return false;
  }
  if (i + 1 == s.size() && (s[i] == 'Z' || s[i] == 'z')) return true;
  // The offset must end the text exactly. In 2026-12-15T09:30:00.5+01:00 the fraction ends at i =
  // 21, and 21 + 6 is the length, 27.
  if (i + 6 != s.size() || (s[i] != '+' && s[i] != '-') || !digits(s, i + 1, 2) || s[i + 3] != ':' ||
      !digits(s, i + 4, 2))
    return false;
  return two(s, i + 1) <= 23 && two(s, i + 4) <= 59;
}

// Stops at the first problem and returns only its message, so no partly read manifest gets out.
std::expected<Manifest, std::string> parse_manifest(std::string_view body) {
  json::error_code ec;
  json::value parsed = json::parse(body, ec);
  if (ec) return std::unexpected("the update manifest is not JSON: " + ec.message());
  const json::object* o = parsed.if_object();
  if (!o) return std::unexpected(std::string("the update manifest is not a JSON object"));

  Manifest m;
  const json::value* version = o->if_contains("version");
  if (!version || !version->is_string())
    return std::unexpected(std::string("the update manifest has no text \"version\""));
  m.version_text = std::string(version->get_string());
  auto v = parse_version(m.version_text);
  if (!v) return std::unexpected("the update manifest's version is invalid: " + v.error());
  m.version = std::move(*v);

  const std::string_view where = "the update manifest's ";
  for (auto [name, field] : {std::pair{"notes", &m.notes}, {"pub_date", &m.pub_date}, {"url", &m.url},
                             {"signature", &m.signature}}) {
    auto text = optional_text(*o, name, where);
    if (!text) return std::unexpected(text.error());
    *field = std::move(*text);
  }
  if (m.pub_date && !is_rfc3339(*m.pub_date))
    return std::unexpected("the update manifest's \"pub_date\" is not an RFC 3339 time: \"" + *m.pub_date + "\"");

  if (const json::value* platforms = o->if_contains("platforms"); platforms && !platforms->is_null()) {
    if (!platforms->is_object()) return std::unexpected(std::string("the update manifest's \"platforms\" must be an object"));
    // Entries for other platforms are checked too, so one of a wrong type refuses the whole
    // manifest. A missing url or signature is kept as an empty optional.
    for (const auto& [key, entry] : platforms->get_object()) {
      const std::string where_entry = "the platform entry \"" + std::string(key) + "\": ";
      if (!entry.is_object()) return std::unexpected(where_entry + "must be an object");
      PlatformEntry e;
      auto url = optional_text(entry.get_object(), "url", where_entry);
      if (!url) return std::unexpected(url.error());
      auto signature = optional_text(entry.get_object(), "signature", where_entry);
      if (!signature) return std::unexpected(signature.error());
      e.url = std::move(*url);
      e.signature = std::move(*signature);
      m.platforms.emplace_back(std::string(key), std::move(e));
    }
  }
  // Moved last, since o points into parsed.
  m.raw = std::move(parsed);
  return m;
}

std::vector<std::string> Target::platform_keys() const {
  return {os + "-" + arch + "-" + bundle_type, os + "-" + arch};
}

std::optional<std::string> processor_word(std::string_view machine) {
  if (machine == "x86_64" || machine == "amd64") return "x86_64";
  if (machine == "aarch64" || machine == "arm64") return "aarch64";
  if (machine == "i386" || machine == "i486" || machine == "i586" || machine == "i686" || machine == "x86")
    return "x86";
  // arm64 must be matched above, or this prefix would take it; armv7l ends up here.
  if (machine.starts_with("arm")) return "arm";
  return std::nullopt;
}

Target build_target() {
#if defined(__x86_64__)
  constexpr const char* arch = "x86_64";
#elif defined(__aarch64__)
  constexpr const char* arch = "aarch64";
#elif defined(__i386__)
  constexpr const char* arch = "x86";
#elif defined(__arm__)
  constexpr const char* arch = "arm";
#else
#error "the updater knows no processor word for this target"
#endif
  // The installed application is one folder of its own; "dir" names that bundle type.
  return {"linux", arch, "dir"};
}

std::expected<Download, std::string> choose_download(const Manifest& m, const Target& target) {
  // An empty text is no address and no signature.
  auto given = [](const std::optional<std::string>& text) { return text && !text->empty(); };
  // A top-level url, once present, settles the matter: even when it is empty or has no signature,
  // the platform entries are not tried.
  if (m.url) {
    if (m.url->empty()) return std::unexpected(std::string("the update manifest gives an empty \"url\""));
    if (!given(m.signature)) return std::unexpected(std::string("the update manifest gives a \"url\" without a \"signature\""));
    return Download{*m.url, *m.signature};
  }
  const auto keys = target.platform_keys();
  // The keys form the outer loop, so linux-x86_64-dir wins over linux-x86_64 whatever their order
  // in the manifest.
  for (const std::string& key : keys)
    for (const auto& [name, entry] : m.platforms)
      if (name == key && given(entry.url) && given(entry.signature)) return Download{*entry.url, *entry.signature};
  std::string tried;
  for (const std::string& key : keys) tried += (tried.empty() ? "" : ", ") + ("\"" + key + "\"");
  return std::unexpected("the update manifest offers nothing for this platform (tried " + tried + ")");
}

// Scans once from left to right. Values are inserted as they are and not scanned again, and
// unknown placeholders stay in the text.
std::string endpoint_url(std::string_view endpoint, std::string_view current_version, const Target& target) {
  const std::pair<std::string_view, std::string_view> values[] = {
      {"current_version", current_version}, {"target", target.os}, {"arch", target.arch}, {"bundle_type", target.bundle_type}};
  std::string out;
  std::size_t i = 0;
  // Tests for one brace at a position, written as itself (length 1) or as %7B or %7D in either
  // letter case (length 3). len is set only on a match, and each brace of a placeholder may use
  // either form.
  auto match_brace = [&](std::size_t at, char brace, std::size_t& len) {
    if (at < endpoint.size() && endpoint[at] == brace) return len = 1, true;
    const char hex = brace == '{' ? 'B' : 'D';
    if (at + 2 < endpoint.size() + 0 && endpoint[at] == '%' && endpoint[at + 1] == '7' &&
        std::toupper(static_cast<unsigned char>(endpoint[at + 2])) == hex)
      return len = 3, true;
    return false;
  };
  while (i < endpoint.size()) {
    std::size_t l1 = 0, l2 = 0;
    bool replaced = false;
    if (match_brace(i, '{', l1) && match_brace(i + l1, '{', l2)) {
      const std::size_t name_at = i + l1 + l2;
      for (const auto& [name, value] : values) {
        std::size_t r1 = 0, r2 = 0;
        // For %7B%7Barch%7D%7D at 0, name_at is 6, the closing braces are at 10 and 13, and i
        // moves on to 16. The braces must follow the name directly, so a longer word that starts
        // with a known name is not replaced.
        if (endpoint.substr(name_at, name.size()) == name && match_brace(name_at + name.size(), '}', r1) &&
            match_brace(name_at + name.size() + r1, '}', r2)) {
          out += value;
          i = name_at + name.size() + r1 + r2;
          replaced = true;
          break;
        }
      }
    }
    // Advances by one character, so in {{{arch}} the first brace is copied and the placeholder is
    // found from the second.
    if (!replaced) out += endpoint[i++];
  }
  return out;
}

}  // namespace orbela::update
