/*
 * Turns the text of a request body into typed values, or into a 400 answer that names the
 * offending field. JsonBody::parse checks the syntax and the outer object; after that the readers
 * look a field up through present or required, test its JSON type and convert it. Nested readers
 * get a longer path, so a refusal deep inside still names its whole position. JsonFields only
 * points into the parsed tree, so the JsonBody must outlive the readers and references taken from
 * it.
 */
#include "http/json_body.hpp"

#include <boost/json/parse.hpp>

#include <cmath>

namespace orbela::http {

namespace json = boost::json;

void refuse(std::string_view field, std::string_view what) {
  throw Error(Status::bad_request, std::string(field) + " " + std::string(what));
}

void refuse(const domain::DomainError& error) { throw Error(Status::bad_request, domain::sentence(error)); }

namespace {

// Whole numbers in either JSON spelling: 3 and 3.0 both give 3, while 1.5 and the text "1" give
// nothing.
std::optional<std::int64_t> as_integer(const json::value& v) {
  if (v.is_int64()) return v.as_int64();
  // The bound keeps the cast from wrapping: 9223372036854775808 would turn negative, so it gives
  // nothing instead.
  if (v.is_uint64() && v.as_uint64() <= static_cast<std::uint64_t>(INT64_MAX))
    return static_cast<std::int64_t>(v.as_uint64());
  if (v.is_double()) {
    double d = v.as_double();
    // Below 2^53, about 9.007e15, a double tells neighbouring whole numbers apart, and within
    // these bounds the cast cannot overflow; 1e16 gives nothing.
    if (d == std::trunc(d) && d >= -9.0e15 && d <= 9.0e15) return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

// Text as stored: the NUL character ends texts in the database and in C strings, so it is refused, never cut.
std::string text_of(json::string_view text, const std::string& name) {
  if (text.find('\0') != json::string_view::npos) refuse(name, "must not contain the NUL character.");
  return std::string(text);
}

std::string element(const std::string& array_name, std::size_t i) { return array_name + "[" + std::to_string(i) + "]"; }

// 7 and "7" give the same id text. A double matches no branch, so 42.0 is refused; refuse does not
// return, so the end is not reached without a value.
std::string id_of(const json::value& v, const std::string& name) {
  if (v.is_string()) return std::string(v.as_string());
  if (v.is_int64()) return std::to_string(v.as_int64());
  if (v.is_uint64()) return std::to_string(v.as_uint64());
  refuse(name, "must be an id.");
}

}  // namespace

JsonBody JsonBody::parse(std::string_view body) {
  boost::system::error_code ec;
  // With an error code the parser reports bad syntax without throwing, so it can become a 400
  // here.
  json::value v = json::parse(body, ec);
  if (ec) throw Error(Status::bad_request, "The request body is not valid JSON.");
  if (!v.is_object()) throw Error(Status::bad_request, "The request body must be a JSON object.");
  // The object lives on the heap so that its address stays the same when the JsonBody is moved;
  // the base class points at it.
  return JsonBody(std::make_unique<json::object>(std::move(v.as_object())));
}

std::string JsonFields::name(std::string_view field) const {
  return path_.empty() ? std::string(field) : path_ + "." + std::string(field);
}

// A null field looks the same as an absent one here; callers that must tell them apart use has.
const json::value* JsonFields::present(std::string_view field) const {
  auto* v = object_->if_contains(field);
  return v && !v->is_null() ? v : nullptr;
}

const json::value& JsonFields::required(std::string_view field) const {
  auto* v = present(field);
  if (!v) refuse(name(field), "is required.");
  return *v;
}

std::string JsonFields::string(std::string_view field) const {
  const auto& v = required(field);
  if (!v.is_string()) refuse(name(field), "must be a string.");
  return text_of(v.as_string(), name(field));
}

std::optional<std::string> JsonFields::optional_string(std::string_view field) const {
  auto* v = present(field);
  if (!v) return std::nullopt;
  if (!v->is_string()) refuse(name(field), "must be a string.");
  return text_of(v->as_string(), name(field));
}

std::int64_t JsonFields::integer(std::string_view field) const {
  auto n = as_integer(required(field));
  if (!n) refuse(name(field), "must be an integer.");
  return *n;
}

std::optional<std::int64_t> JsonFields::optional_integer(std::string_view field) const {
  auto* v = present(field);
  if (!v) return std::nullopt;
  auto n = as_integer(*v);
  if (!n) refuse(name(field), "must be an integer.");
  return n;
}

std::optional<double> JsonFields::optional_number(std::string_view field) const {
  auto* v = present(field);
  if (!v) return std::nullopt;
  if (v->is_int64()) return static_cast<double>(v->as_int64());
  // Integers beyond 2^53 may be rounded to the nearest double.
  if (v->is_uint64()) return static_cast<double>(v->as_uint64());
  if (v->is_double()) return v->as_double();
  refuse(name(field), "must be a number.");
}

bool JsonFields::boolean(std::string_view field) const {
  const auto& v = required(field);
  if (!v.is_bool()) refuse(name(field), "must be true or false.");
  return v.as_bool();
}

std::optional<bool> JsonFields::optional_boolean(std::string_view field) const {
  auto* v = present(field);
  if (!v) return std::nullopt;
  if (!v->is_bool()) refuse(name(field), "must be true or false.");
  return v->as_bool();
}

domain::Date JsonFields::date(std::string_view field) const {
  // string has already refused an absent, null or non-text field, so the planning rule sees only
  // text.
  return checked(domain::requireDateKey(string(field), name(field)));
}

std::optional<domain::Date> JsonFields::optional_date(std::string_view field) const {
  auto text = optional_string(field);
  if (!text) return std::nullopt;
  return checked(domain::requireDateKey(*text, name(field)));
}

std::optional<int> JsonFields::optional_time(std::string_view field) const {
  auto text = optional_string(field);
  if (!text) return std::nullopt;
  return checked(domain::requireTimeKey(*text, name(field)));
}

std::optional<std::string> JsonFields::optional_id(std::string_view field) const {
  auto* v = present(field);
  if (!v) return std::nullopt;
  return id_of(*v, name(field));
}

std::vector<std::string> JsonFields::ids(std::string_view field) const {
  auto* v = present(field);
  if (!v) return {};
  if (!v->is_array()) refuse(name(field), "must be an array.");
  const auto& a = v->as_array();
  std::vector<std::string> out;
  out.reserve(a.size());
  // Only the field itself may be null; a null element is refused with its index, counted from 0.
  for (std::size_t i = 0; i < a.size(); ++i) out.push_back(id_of(a[i], element(name(field), i)));
  return out;
}

std::vector<std::string> JsonFields::strings(std::string_view field) const {
  // Throws for absent or null, so the optional below holds a value when it is dereferenced.
  required(field);
  return *optional_strings(field);
}

std::optional<std::vector<std::string>> JsonFields::optional_strings(std::string_view field) const {
  auto* v = present(field);
  // Nothing and an empty array stay distinct: [] gives an empty vector.
  if (!v) return std::nullopt;
  if (!v->is_array()) refuse(name(field), "must be an array.");
  const auto& a = v->as_array();
  std::vector<std::string> out;
  out.reserve(a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (!a[i].is_string()) refuse(element(name(field), i), "must be a string.");
    out.push_back(text_of(a[i].as_string(), element(name(field), i)));
  }
  return out;
}

const json::array& JsonFields::array(std::string_view field) const {
  const auto& v = required(field);
  if (!v.is_array()) refuse(name(field), "must be an array.");
  // The result refers into the parsed body and is not a copy.
  return v.as_array();
}

std::vector<JsonFields> JsonFields::objects(std::string_view field) const {
  auto* v = present(field);
  std::vector<JsonFields> out;
  if (!v) return out;
  if (!v->is_array()) refuse(name(field), "must be an array.");
  const auto& a = v->as_array();
  for (std::size_t i = 0; i < a.size(); ++i) {
    std::string at = element(name(field), i);
    if (!a[i].is_object()) refuse(at, "must be an object.");
    // The element is pointed to, not copied. Its path is moved only here because the refusal above
    // still needs it.
    out.emplace_back(a[i].as_object(), std::move(at));
  }
  return out;
}

JsonFields JsonFields::object(std::string_view field) const {
  const auto& v = required(field);
  if (!v.is_object()) refuse(name(field), "must be an object.");
  return JsonFields(v.as_object(), name(field));
}

std::optional<JsonFields> JsonFields::optional_object(std::string_view field) const {
  // Only absent and null give nothing; [] is present, so object refuses it.
  if (!present(field)) return std::nullopt;
  return object(field);
}

}  // namespace orbela::http
