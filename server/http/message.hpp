// Requests, responses and JSON error answers shared by the whole HTTP side.
#pragma once

#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/json/value.hpp>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbela::http {

namespace bhttp = boost::beast::http;
using Request = bhttp::request<bhttp::string_body>;
using Response = bhttp::response<bhttp::string_body>;
using Status = bhttp::status;
using Verb = bhttp::verb;

// Thrown by handlers and body helpers for an answer other than success; the dispatcher turns it into
// {"error": message} with the status.
class Error : public std::runtime_error {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;
  Error(Status status, std::string message, Headers headers = {})
      : std::runtime_error(std::move(message)), status_(status), headers_(std::move(headers)) {}
  Status status() const { return status_; }
  // Headers the answer carries besides the error body ("Retry-After").
  const Headers& headers() const { return headers_; }

 private:
  Status status_;
  Headers headers_;
};

// A body sent as it is produced, in chunks (Transfer-Encoding: chunked), so that a large answer is never held
// whole. next(done) is asked for one piece at a time, as the client takes them, and calls done once, from any
// thread: with the piece, with nothing at the end, or failed (the answer is then cut short and the connection
// closes, so the client never takes it for complete).
class BodyStream {
 public:
  using Done = std::function<void(std::optional<std::string> piece, bool failed)>;
  virtual ~BodyStream() = default;
  virtual void next(Done done) = 0;
};
// Marks `res` (its body left empty) as sent by `body` once its headers are written.
void stream_body(Response& res, std::shared_ptr<BodyStream> body);
// The stream of a response marked by stream_body, taken off it; none for any other.
std::shared_ptr<BodyStream> take_stream(Response& res);

Response json_response(Status status, const boost::json::value& body);
Response error_response(Status status, std::string_view message);
// The answer of an Error: its status, {"error": message} and its headers.
Response error_response(const Error& error);
Response empty_response(Status status);

// The path of a request target, without its query.
std::string_view target_path(std::string_view target);
// Decodes %XX escapes; nullopt for a malformed escape or an encoded NUL.
std::optional<std::string> percent_decode(std::string_view text);

}  // namespace orbela::http
