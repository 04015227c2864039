/*
 * Finds the handler for a method and path, and reads typed values from the path and query. add
 * splits each pattern into segments and refuses duplicates; match splits the request path the same
 * way, picks one route and only then decodes its parameters. The parameters it returns are what
 * param and the path readers look up by name, while query works on the raw target.
 */
#include "http/router.hpp"

#include "domain/record_id.hpp"

#include <algorithm>
#include <charconv>
#include <stdexcept>

namespace orbela::http {

namespace {

// A leading slash is dropped but a trailing one counts: /api/roles/ gives api, roles and an empty
// segment. The views point into the caller's text.
std::vector<std::string_view> split_path(std::string_view path) {
  std::vector<std::string_view> parts;
  if (path.starts_with('/')) path.remove_prefix(1);
  while (true) {
    auto slash = path.find('/');
    parts.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return parts;
}

bool is_param(std::string_view segment) {
  return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

}  // namespace

const std::string& RequestContext::param(std::string_view name) const {
  for (const auto& [k, v] : params) {
    if (k == name) return v;
  }
  // A wrong name is a mistake in the route or handler, not in the request, so it is no http Error.
  throw std::logic_error("route has no parameter " + std::string(name));
}

std::int64_t RequestContext::path_id(std::string_view name, std::string_view missing) const {
  auto id = domain::parseRecordId(param(name));
  if (!id) throw Error(Status::not_found, std::string(missing));
  return *id;
}

domain::Date RequestContext::path_week(std::string_view name) const {
  return checked(domain::parseWeekKey(param(name), name));
}

std::int64_t RequestContext::path_integer(std::string_view name) const {
  const std::string& text = param(name);
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is no digit, so the end is compared too: 12a
  // stops after 12 and is refused, as is a number beyond 64 bits.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) refuse(name, "must be a whole number.");
  return value;
}

std::optional<std::string> RequestContext::query(std::string_view name) const {
  std::string_view target = request.target();
  auto q = target.find('?');
  if (q == std::string_view::npos) return std::nullopt;
  std::string_view rest = target.substr(q + 1);
  if (auto hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);
  while (!rest.empty()) {
    auto amp = rest.find('&');
    std::string_view pair = rest.substr(0, amp);
    rest = amp == std::string_view::npos ? std::string_view() : rest.substr(amp + 1);
    auto eq = pair.find('=');
    std::string key(pair.substr(0, eq)), value(eq == std::string_view::npos ? "" : pair.substr(eq + 1));
    // Plus signs are replaced before decoding, so an encoded %2B still comes out as a real plus.
    std::replace(key.begin(), key.end(), '+', ' ');
    std::replace(value.begin(), value.end(), '+', ' ');
    auto decoded_key = percent_decode(key);
    if (!decoded_key || *decoded_key != name) continue;
    auto decoded = percent_decode(value);
    if (!decoded) throw Error(Status::bad_request, "The query parameter " + std::string(name) + " is malformed.");
    return decoded;
  }
  return std::nullopt;
}

void Router::add(Verb method, std::string pattern, Handler handler, RouteOptions options) {
  std::vector<std::string> segments;
  // The segments are copied into strings because pattern is moved below, which could leave the
  // views dangling.
  for (auto s : split_path(pattern)) segments.emplace_back(s);
  // Parameter names do not count: {id} and {other} both become {}, as no path could tell such
  // routes apart.
  auto shape = [](const std::vector<std::string>& segs) {
    std::vector<std::string> out;
    for (const auto& s : segs) out.push_back(is_param(s) ? "{}" : s);
    return out;
  };
  for (const auto& r : routes_) {
    if (r.method == method && shape(r.segments) == shape(segments)) throw std::logic_error("duplicate route " + pattern);
  }
  routes_.push_back(Route{method, std::move(pattern), std::move(segments), std::move(handler), options});
}

RouteMatch Router::match(Verb method, std::string_view path) const {
  auto parts = split_path(path);
  RouteMatch result;
  std::vector<bool> best_rank;
  std::vector<std::string> allowed;
  for (const auto& route : routes_) {
    if (route.segments.size() != parts.size()) continue;
    std::vector<bool> rank;  // true for a literal segment: more literals earlier = more specific
    bool fits = true;
    for (std::size_t i = 0; i < parts.size() && fits; ++i) {
      bool param = is_param(route.segments[i]);
      fits = param ? !parts[i].empty() : route.segments[i] == parts[i];
      rank.push_back(!param);
    }
    if (!fits) continue;
    // The path exists under another method, whose name is noted once for use when no route
    // matches.
    if (route.method != method) {
      std::string name(bhttp::to_string(route.method));
      if (std::find(allowed.begin(), allowed.end(), name) == allowed.end()) allowed.push_back(name);
      continue;
    }
    // Ranks compare from the left with true above false: for GET /api/roles/goals a literal route
    // ranks 1,1,1 and beats /api/roles/{id} with 1,1,0.
    if (result.route && !(rank > best_rank)) continue;
    // This points into routes_, so a later add may leave it dangling.
    result.route = &route;
    best_rank = std::move(rank);
  }
  if (result.route) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      const auto& seg = result.route->segments[i];
      if (!is_param(seg)) continue;
      // Decoding comes after splitting, so %2F stays inside its segment and becomes a slash in the
      // value.
      auto value = percent_decode(parts[i]);
      if (!value) {
        result.route = nullptr;
        result.bad_path = true;
        return result;
      }
      result.params.emplace_back(seg.substr(1, seg.size() - 2), std::move(*value));
    }
    return result;
  }
  for (std::size_t i = 0; i < allowed.size(); ++i) result.allow += (i ? ", " : "") + allowed[i];
  return result;
}

}  // namespace orbela::http
