#include "http/json_body.hpp"

#include <boost/json/parse.hpp>

namespace orbela::http {

namespace json = boost::json;

namespace {

[[noreturn]] void refuse(std::string_view field, std::string_view what) {
  throw Error(Status::bad_request, std::string(field) + " " + std::string(what));
}

std::optional<std::int64_t> as_integer(const json::value& v) {
  if (v.is_int64()) return v.as_int64();
  if (v.is_uint64() && v.as_uint64() <= static_cast<std::uint64_t>(INT64_MAX))
    return static_cast<std::int64_t>(v.as_uint64());
  if (v.is_double()) {
    double d = v.as_double();
    if (d == static_cast<double>(static_cast<std::int64_t>(d)) && d >= -9.0e15 && d <= 9.0e15)
      return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

}  // namespace

JsonBody JsonBody::parse(std::string_view body) {
  boost::system::error_code ec;
  json::value v = json::parse(body, ec);
  if (ec) throw Error(Status::bad_request, "The request body is not valid JSON.");
  if (!v.is_object()) throw Error(Status::bad_request, "The request body must be a JSON object.");
  return JsonBody(std::move(v.as_object()));
}

const json::value* JsonBody::present(std::string_view field) const {
  auto* v = object_.if_contains(field);
  return v && !v->is_null() ? v : nullptr;
}

const json::value& JsonBody::required(std::string_view field) const {
  auto* v = present(field);
  if (!v) refuse(field, "is required.");
  return *v;
}

std::string JsonBody::string(std::string_view field) const {
  const auto& v = required(field);
  if (!v.is_string()) refuse(field, "must be a string.");
  return std::string(v.as_string());
}

std::optional<std::string> JsonBody::optional_string(std::string_view field) const {
  auto* v = present(field);
  if (!v) return std::nullopt;
  if (!v->is_string()) refuse(field, "must be a string.");
  return std::string(v->as_string());
}

std::int64_t JsonBody::integer(std::string_view field) const {
  auto n = as_integer(required(field));
  if (!n) refuse(field, "must be an integer.");
  return *n;
}

std::optional<std::int64_t> JsonBody::optional_integer(std::string_view field) const {
  auto* v = present(field);
  if (!v) return std::nullopt;
  auto n = as_integer(*v);
  if (!n) refuse(field, "must be an integer.");
  return n;
}

bool JsonBody::boolean(std::string_view field) const {
  const auto& v = required(field);
  if (!v.is_bool()) refuse(field, "must be true or false.");
  return v.as_bool();
}

std::optional<bool> JsonBody::optional_boolean(std::string_view field) const {
  auto* v = present(field);
  if (!v) return std::nullopt;
  if (!v->is_bool()) refuse(field, "must be true or false.");
  return v->as_bool();
}

const json::array& JsonBody::array(std::string_view field) const {
  const auto& v = required(field);
  if (!v.is_array()) refuse(field, "must be an array.");
  return v.as_array();
}

const json::object& JsonBody::object(std::string_view field) const {
  const auto& v = required(field);
  if (!v.is_object()) refuse(field, "must be an object.");
  return v.as_object();
}

}  // namespace orbela::http
