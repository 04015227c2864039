// Reading nested JSON fields (objects inside arrays of a request body), and the small conversions the notes,
// dates, trash, onboarding and key routes share. Refusals throw http::Error 400 naming the field by its path
// ("tasks[1].leadDays"), in the words JsonBody uses.
#pragma once

#include <boost/json.hpp>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/error.hpp"
#include "http/message.hpp"

namespace orbela::api::notes_json {

namespace json = boost::json;

[[noreturn]] inline void refuse(std::string_view field, std::string_view what) {
  throw http::Error(http::Status::bad_request, std::string(field) + " " + std::string(what));
}

// A refused value from the planning rules: 400 naming the field.
[[noreturn]] inline void refuse(const domain::DomainError& e) { refuse(e.field, e.message + "."); }

template <typename T>
T checked(domain::Result<T> r) {
  if (!r) refuse(r.error());
  if constexpr (!std::is_void_v<T>) return std::move(*r);
}

// An INTEGER id of a path; anything else names no record (404).
inline std::int64_t path_id(std::string_view text) {
  std::int64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (text.empty() || text.size() > 18 || text.front() == '0' || ec != std::errc() ||
      end != text.data() + text.size() || v <= 0)
    throw http::Error(http::Status::not_found, "Not found.");
  return v;
}

// A number as JSON carries it: integral values as integers.
inline json::value number(double v) {
  if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 9.0e15) return json::value(static_cast<std::int64_t>(v));
  return json::value(v);
}

inline json::value nullable(const std::optional<std::string>& v) {
  if (!v) return nullptr;
  return json::value(*v);
}

inline json::array strings(const std::vector<std::string>& list) {
  json::array a;
  for (const auto& s : list) a.emplace_back(s);
  return a;
}

// The fields of one JSON object, named under `path` in refusals.
class Fields {
 public:
  Fields(const json::object& object, std::string path) : o_(object), path_(std::move(path)) {}

  std::string name(std::string_view field) const {
    return path_.empty() ? std::string(field) : path_ + "." + std::string(field);
  }
  bool has(std::string_view field) const { return o_.contains(field); }
  // Present and not null.
  const json::value* present(std::string_view field) const {
    auto* v = o_.if_contains(field);
    return v && !v->is_null() ? v : nullptr;
  }

  std::string string(std::string_view field) const {
    auto s = optional_string(field);
    if (!s) refuse(name(field), "is required.");
    return std::move(*s);
  }
  std::optional<std::string> optional_string(std::string_view field) const {
    auto* v = present(field);
    if (!v) return std::nullopt;
    if (!v->is_string()) refuse(name(field), "must be a string.");
    return std::string(v->as_string());
  }
  std::int64_t integer(std::string_view field) const {
    auto n = optional_integer(field);
    if (!n) refuse(name(field), "is required.");
    return *n;
  }
  std::optional<std::int64_t> optional_integer(std::string_view field) const {
    auto* v = present(field);
    if (!v) return std::nullopt;
    if (v->is_int64()) return v->as_int64();
    if (v->is_uint64() && v->as_uint64() <= static_cast<std::uint64_t>(INT64_MAX))
      return static_cast<std::int64_t>(v->as_uint64());
    if (v->is_double()) {
      double d = v->as_double();
      if (d == std::trunc(d) && std::fabs(d) <= 9.0e15) return static_cast<std::int64_t>(d);
    }
    refuse(name(field), "must be an integer.");
  }
  std::optional<double> optional_number(std::string_view field) const {
    auto* v = present(field);
    if (!v) return std::nullopt;
    if (v->is_int64()) return static_cast<double>(v->as_int64());
    if (v->is_uint64()) return static_cast<double>(v->as_uint64());
    if (v->is_double()) return v->as_double();
    refuse(name(field), "must be a number.");
  }
  // An array of strings; nothing when absent or null.
  std::optional<std::vector<std::string>> optional_strings(std::string_view field) const {
    auto* v = present(field);
    if (!v) return std::nullopt;
    if (!v->is_array()) refuse(name(field), "must be an array.");
    std::vector<std::string> out;
    const auto& a = v->as_array();
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (!a[i].is_string()) refuse(name(field) + "[" + std::to_string(i) + "]", "must be a string.");
      out.emplace_back(a[i].as_string());
    }
    return out;
  }
  // An array of objects, each read through Fields named "field[i]"; empty when absent or null.
  std::vector<Fields> objects(std::string_view field) const {
    auto* v = present(field);
    std::vector<Fields> out;
    if (!v) return out;
    if (!v->is_array()) refuse(name(field), "must be an array.");
    const auto& a = v->as_array();
    for (std::size_t i = 0; i < a.size(); ++i) {
      std::string at = name(field) + "[" + std::to_string(i) + "]";
      if (!a[i].is_object()) refuse(at, "must be an object.");
      out.emplace_back(a[i].as_object(), std::move(at));
    }
    return out;
  }
  std::optional<Fields> optional_object(std::string_view field) const {
    auto* v = present(field);
    if (!v) return std::nullopt;
    if (!v->is_object()) refuse(name(field), "must be an object.");
    return Fields(v->as_object(), name(field));
  }

 private:
  const json::object& o_;
  std::string path_;
};

}  // namespace orbela::api::notes_json
