// The request kit: reading a JSON request body field by field. Every refusal throws http::Error 400 with a
// sentence that begins with the field's path ("bindings[2].startTime must be a time written HH:MM."), so
// handlers read as a list of the fields they need.
#pragma once

#include <boost/json/array.hpp>
#include <boost/json/object.hpp>
#include <boost/json/value.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "domain/date.hpp"
#include "domain/error.hpp"
#include "http/message.hpp"

namespace orbela::http {

// 400 naming the field: "<field> <what>".
[[noreturn]] void refuse(std::string_view field, std::string_view what);
// 400 with a refusal of the planning rules (which names its field).
[[noreturn]] void refuse(const domain::DomainError& error);

// Unwraps a rule's result or refuses the request with its error.
template <typename T>
T checked(domain::Result<T> result) {
  if (!result) refuse(result.error());
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// The fields of one JSON object of a request, named in refusals by their path from the body: "" for the body
// itself, "tasks[1]" for an object inside an array.
class JsonFields {
 public:
  JsonFields(const boost::json::object& object, std::string path) : object_(&object), path_(std::move(path)) {}

  const boost::json::object& object() const { return *object_; }
  // The path of one of its fields ("tasks[1].leadDays").
  std::string name(std::string_view field) const;
  // Sent, null included: a write that leaves a field out keeps it, one that sends null clears it.
  bool has(std::string_view field) const { return object_->contains(field); }
  // Sent and not null.
  const boost::json::value* present(std::string_view field) const;

  // Required readers refuse a field that is absent or null; optional ones give nothing for those. Both refuse a
  // value of another type.
  std::string string(std::string_view field) const;
  std::optional<std::string> optional_string(std::string_view field) const;
  std::int64_t integer(std::string_view field) const;
  std::optional<std::int64_t> optional_integer(std::string_view field) const;
  std::optional<double> optional_number(std::string_view field) const;
  bool boolean(std::string_view field) const;
  std::optional<bool> optional_boolean(std::string_view field) const;
  // A date key "YYYY-MM-DD" and a time key "HH:MM" (minutes after midnight), by the planning rules.
  domain::Date date(std::string_view field) const;
  std::optional<domain::Date> optional_date(std::string_view field) const;
  std::optional<int> optional_time(std::string_view field) const;
  // A record id: a string, or a whole number taken as its decimal text.
  std::optional<std::string> optional_id(std::string_view field) const;
  // An array of ids; empty when absent or null.
  std::vector<std::string> ids(std::string_view field) const;
  // An array of strings: required, or nothing when absent or null.
  std::vector<std::string> strings(std::string_view field) const;
  std::optional<std::vector<std::string>> optional_strings(std::string_view field) const;
  // A string naming one value of an enumeration, read by `parse`; anything else is refused as `what`.
  template <typename E, typename Parse>
  E choice(std::string_view field, Parse parse, std::string_view what) const {
    auto text = string(field);
    std::optional<E> value = parse(text);
    if (!value) refuse(name(field), what);
    return *value;
  }

  const boost::json::array& array(std::string_view field) const;
  // An array of objects, each read through its own JsonFields named "field[i]"; empty when absent or null.
  std::vector<JsonFields> objects(std::string_view field) const;
  JsonFields object(std::string_view field) const;
  std::optional<JsonFields> optional_object(std::string_view field) const;

 private:
  const boost::json::value& required(std::string_view field) const;

  const boost::json::object* object_;
  std::string path_;
};

// A whole request body: a JSON object, owned.
class JsonBody : public JsonFields {
 public:
  static JsonBody parse(std::string_view body);

 private:
  explicit JsonBody(std::unique_ptr<boost::json::object> o) : JsonFields(*o, ""), owned_(std::move(o)) {}
  std::unique_ptr<boost::json::object> owned_;
};

}  // namespace orbela::http
