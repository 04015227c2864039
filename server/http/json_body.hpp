// Reading a JSON request body field by field. Every refusal throws http::Error 400 with a message that names
// the field, so handlers read as a list of the fields they need.
#pragma once

#include <boost/json/object.hpp>
#include <boost/json/array.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "http/message.hpp"

namespace orbela::http {

class JsonBody {
 public:
  // The body must be a JSON object.
  static JsonBody parse(std::string_view body);

  const boost::json::object& object() const { return object_; }
  bool has(std::string_view field) const { return object_.contains(field); }

  // Required: present and of the type. Optional: absent or null gives nullopt; another type is refused.
  std::string string(std::string_view field) const;
  std::optional<std::string> optional_string(std::string_view field) const;
  std::int64_t integer(std::string_view field) const;
  std::optional<std::int64_t> optional_integer(std::string_view field) const;
  bool boolean(std::string_view field) const;
  std::optional<bool> optional_boolean(std::string_view field) const;
  const boost::json::array& array(std::string_view field) const;
  const boost::json::object& object(std::string_view field) const;

 private:
  explicit JsonBody(boost::json::object o) : object_(std::move(o)) {}
  const boost::json::value* present(std::string_view field) const;  // null when absent or JSON null
  const boost::json::value& required(std::string_view field) const;

  boost::json::object object_;
};

}  // namespace orbela::http
