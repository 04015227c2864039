// The application layer's one error type: what went wrong (kind), which request field is at fault (field, when
// one is), and a sentence for the person or program that sent it (message). Every operation of app/ returns
// Result<T>; the HTTP side maps an Error to its answer in one place (api/error_answer.hpp), and any other caller
// of the operations (an assistant tool) reads the same three parts.
#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "domain/date.hpp"
#include "domain/error.hpp"
#include "store/store.hpp"

namespace orbela::app {

struct Error {
  enum class Kind {
    invalid,       // the request is refused; `field` names the field at fault
    not_found,     // the record the request is about is not one of the caller's
    conflict,      // the write would break a rule about other records (a name taken)
    unauthorized,  // the credentials or session are not accepted
    rate_limited,  // too many attempts: try again in `retry_after` seconds
    unavailable,   // the database cannot be reached for now: try again in `retry_after` seconds
    internal,      // anything else; the message is for the log only
  };
  Kind kind;
  std::string field;
  std::string message;
  std::int64_t retry_after = 0;

  static Error invalid(std::string field, std::string message) {
    return {Kind::invalid, std::move(field), std::move(message)};
  }
  static Error not_found(std::string message = "Not found.") { return {Kind::not_found, "", std::move(message)}; }
  static Error internal(std::string message) { return {Kind::internal, "", std::move(message)}; }
};

template <typename T>
using Result = std::expected<T, Error>;

// Seconds a caller is asked to wait when the database cannot be reached.
inline constexpr std::int64_t kUnavailableRetryAfter = 5;

// A refusal of the planning rules: invalid, with the rule's field and its sentence.
Error from_domain(const domain::DomainError& error);
// A store error, kind for kind: a linked record the user does not have is a refused field.
Error from_store(const store::StoreError& error);

inline std::unexpected<Error> fail(Error error) { return std::unexpected(std::move(error)); }
inline std::unexpected<Error> fail(const domain::DomainError& error) { return std::unexpected(from_domain(error)); }
inline std::unexpected<Error> fail(const store::StoreError& error) { return std::unexpected(from_store(error)); }

// A store or rule result as an application result.
template <typename T>
Result<T> lift(store::Result<T> r) {
  if (!r) return fail(r.error());
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*r);
  }
}
template <typename T>
Result<T> lift(domain::Result<T> r) {
  if (!r) return fail(r.error());
  if constexpr (std::is_void_v<T>) {
    return {};
  } else {
    return std::move(*r);
  }
}

// Who calls an operation, and when: the signed-in user, the user's today and the moment of the request (Unix
// seconds). Operations never read a clock of their own.
struct Caller {
  std::int64_t user_id = 0;
  domain::Date today;
  std::int64_t now = 0;
};

// The moment of the caller's request as the store records it ("2026-03-01T08:15:00Z").
inline std::string stamp(const Caller& caller) { return domain::utcTimestamp(caller.now); }

}  // namespace orbela::app
