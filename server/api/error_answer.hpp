// The one place where an application error becomes an HTTP answer: its status, its JSON error body
// ({"error": message}) and, for a refused rate, Retry-After.
#pragma once

#include "app/error.hpp"
#include "http/message.hpp"

namespace orbela::api {

// The answer of an error; internal errors answer 500 "Internal error." (their message is for the log), an
// unreachable database 503 with Retry-After.
http::Error http_error(const app::Error& error);

// Throws the answer for an error. An internal error is thrown as std::runtime_error carrying its message, which
// the dispatcher logs before it answers 500.
[[noreturn]] void throw_answer(const app::Error& error);

// The value of an operation's result, or its error's answer thrown.
template <typename T>
T unwrap(app::Result<T> result) {
  if (!result) throw_answer(result.error());
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

}  // namespace orbela::api
