/*
 * Translates application errors into HTTP ones: a switch over the error's kind picks the status,
 * and a throwing wrapper sends internal errors down a separate path so that their message survives
 * for the log.
 */
#include "api/error_answer.hpp"

#include <stdexcept>

namespace orbela::api {

http::Error http_error(const app::Error& error) {
  using K = app::Error::Kind;
  using http::Status;
  switch (error.kind) {
    case K::invalid:
      return {Status::bad_request, error.message};
    case K::not_found:
      return {Status::not_found, error.message};
    case K::conflict:
      return {Status::conflict, error.message};
    case K::unauthorized:
      return {Status::unauthorized, error.message};
    case K::rate_limited:
      return {Status::too_many_requests, error.message, {{"Retry-After", std::to_string(error.retry_after)}}};
    case K::unavailable:
      return {Status::service_unavailable, error.message, {{"Retry-After", std::to_string(error.retry_after)}}};
    // Shares the fallback after the switch, which leaves out the error's own message.
    case K::internal:
      break;
  }
  return {Status::internal_server_error, "Internal error."};
}

void throw_answer(const app::Error& error) {
  // Tested first, because http_error would replace the message with the fixed sentence.
  if (error.kind == app::Error::Kind::internal) throw std::runtime_error(error.message);
  throw http_error(error);
}

}  // namespace orbela::api
