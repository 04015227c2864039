// Errors of the planning rules: which field of the request is wrong and why.
#pragma once

#include <expected>
#include <string>

namespace orbela::domain {

struct DomainError {
  std::string field;    // the request field at fault, e.g. "roles[2].name" or "X-Client-Date"
  std::string message;  // a short English sentence for the 400 answer
};

template <class T>
using Result = std::expected<T, DomainError>;

inline std::unexpected<DomainError> fail(std::string field, std::string message) {
  return std::unexpected(DomainError{std::move(field), std::move(message)});
}

// The refusal as one sentence that begins with the field: "name must not be empty."
inline std::string sentence(const DomainError& e) {
  std::string text = e.field.empty() ? e.message : e.field + " " + e.message;
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

}  // namespace orbela::domain
