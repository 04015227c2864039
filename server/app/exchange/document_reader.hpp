// Reading a JSON document field by field, each refusal naming the path of the part at fault.
#pragma once

#include <boost/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/error.hpp"
#include "domain/error.hpp"

namespace orbela::app::exchange_doc {

// Thrown while a document is read; the reader's caller turns it into an invalid Error.
struct Refusal {
  std::string path;
  std::string message;
};

// Being noreturn lets a function that returns a value, such as integer(), end in a refusal without
// a return after it.
[[noreturn]] inline void refuse(std::string path, std::string message) {
  throw Refusal{std::move(path), std::move(message)};
}

// The root has an empty path, so its fields are named without a leading dot: "" and "tasks" give
// "tasks", while "tasks[3]" and "text" give "tasks[3].text".
inline std::string at(std::string_view path, std::string_view key) {
  return path.empty() ? std::string(key) : std::string(path) + "." + std::string(key);
}
inline std::string at(std::string_view path, std::size_t index) {
  return std::string(path) + "[" + std::to_string(index) + "]";
}

// A value that must hold, else the refusal of its path.
template <typename T>
T must(domain::Result<T> r, const std::string& path) {
  // Turns a returned error into a thrown Refusal, so the readers can nest checks without testing
  // each result.
  if (!r) refuse(path, path + ": " + r.error().message);
  return std::move(*r);
}

// An object's fields, read with the object's path.
class Fields {
 public:
  Fields(const boost::json::value& v, std::string path) : path_(std::move(path)) {
    if (!v.is_object()) refuse(path_, path_ + " must be an object.");
    // Only a pointer into the parsed value is kept, so that value must outlive this object.
    obj_ = &v.as_object();
  }
  const std::string& path() const { return path_; }
  std::string path(std::string_view key) const { return at(path_, key); }
  // A null field counts as absent, so the optional readers and those with a fallback treat both
  // alike.
  bool has(std::string_view key) const {
    auto* v = obj_->if_contains(key);
    return v && !v->is_null();
  }
  // Unlike has(), this gives a pointer for a null field too, and nullptr for an absent one;
  // callers here ask has() before they dereference it.
  const boost::json::value* find(std::string_view key) const { return obj_->if_contains(key); }

  // The field is required: absent, null and any other type are all refused.
  std::string string(std::string_view key) const {
    auto* v = obj_->if_contains(key);
    if (!v || !v->is_string()) refuse(path(key), path(key) + " must be a text.");
    return std::string(v->as_string());
  }
  std::optional<std::string> optional_string(std::string_view key) const {
    if (!has(key)) return std::nullopt;
    return string(key);
  }
  std::int64_t integer(std::string_view key, std::int64_t fallback) const {
    if (!has(key)) return fallback;
    auto* v = obj_->if_contains(key);
    if (v->is_int64()) return v->as_int64();
    if (v->is_uint64() && v->as_uint64() < (1ull << 62)) return static_cast<std::int64_t>(v->as_uint64());
    if (v->is_double() && v->as_double() == static_cast<double>(static_cast<std::int64_t>(v->as_double())))
      return static_cast<std::int64_t>(v->as_double());
    refuse(path(key), path(key) + " must be a whole number.");
  }
  std::optional<std::int64_t> optional_integer(std::string_view key) const {
    if (!has(key)) return std::nullopt;
    // The 0 is never returned, because has() already ruled out the absent and null cases.
    return integer(key, 0);
  }
  double number(std::string_view key, double fallback) const {
    if (!has(key)) return fallback;
    auto* v = obj_->if_contains(key);
    if (v->is_number()) return v->to_number<double>();
    refuse(path(key), path(key) + " must be a number.");
  }
  bool boolean(std::string_view key, bool fallback) const {
    if (!has(key)) return fallback;
    auto* v = obj_->if_contains(key);
    if (!v->is_bool()) refuse(path(key), path(key) + " must be true or false.");
    return v->as_bool();
  }
  // An array field (an absent or null one is empty).
  const boost::json::array& array(std::string_view key) const {
    // Static, so the reference returned for an absent list stays valid after the call.
    static const boost::json::array empty;
    if (!has(key)) return empty;
    auto* v = obj_->if_contains(key);
    if (!v->is_array()) refuse(path(key), path(key) + " must be a list.");
    return v->as_array();
  }

 private:
  const boost::json::object* obj_ = nullptr;
  std::string path_;
};

}  // namespace orbela::app::exchange_doc
