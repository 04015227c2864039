/*
 * Builds the JSON and empty answers, reads request targets, and lets a string-body response stand
 * for a streamed one. stream_body parks the stream in a process-wide map and writes its number
 * into an internal header; take_stream removes both, and has to run before the headers are written
 * or the internal one would reach the client.
 */
#include "http/message.hpp"

#include <cstdint>
#include <mutex>
#include <unordered_map>

#include <boost/json/serialize.hpp>

namespace orbela::http {

Response json_response(Status status, const boost::json::value& body) {
  Response res{status, 11};
  res.set(bhttp::field::content_type, "application/json; charset=utf-8");
  res.body() = boost::json::serialize(body);
  return res;
}

Response error_response(Status status, std::string_view message) {
  return json_response(status, boost::json::object{{"error", message}});
}

Response error_response(const Error& error) {
  Response res = error_response(error.status(), error.what());
  // set replaces a field of the same name, so an error's own header wins over the one
  // json_response put there.
  for (const auto& [name, value] : error.headers()) res.set(name, value);
  return res;
}

Response empty_response(Status status) { return Response{status, 11}; }

// The result is a view into the target and is valid only as long as that text. "/api/notes?x=1"
// gives "/api/notes".
std::string_view target_path(std::string_view target) {
  auto q = target.find_first_of("?#");
  return q == std::string_view::npos ? target : target.substr(0, q);
}

std::optional<std::string> percent_decode(std::string_view text) {
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%4" is refused, while "%41" gives 4 * 16 + 1 = 65,
    // the letter A.
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hex(text[i + 1]), lo = hex(text[i + 2]);
    if (hi < 0 || lo < 0 || (hi == 0 && lo == 0)) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    // Skips the two digits, so decoded text is not decoded again: "%2541" becomes "%41".
    i += 2;
  }
  return out;
}

namespace {

// Streams waiting for their answer to be written, by the number their answer carries in an internal header.
constexpr const char* kStreamHeader = "X-Orbela-Body-Stream";
// Guards both the counter and the map.
std::mutex streams_mutex;
std::uint64_t streams_next = 0;
std::unordered_map<std::uint64_t, std::shared_ptr<BodyStream>> streams;

}  // namespace

void stream_body(Response& res, std::shared_ptr<BodyStream> body) {
  std::lock_guard lock(streams_mutex);
  const auto id = ++streams_next;
  streams.emplace(id, std::move(body));
  res.set(kStreamHeader, std::to_string(id));
}

std::shared_ptr<BodyStream> take_stream(Response& res) {
  auto it = res.find(kStreamHeader);
  if (it == res.end()) return nullptr;
  // The number is copied out first, since erasing the field invalidates the iterator. With the
  // field gone, a second call on the same response returns null.
  const auto id = std::stoull(std::string(it->value()));
  res.erase(kStreamHeader);
  std::lock_guard lock(streams_mutex);
  auto found = streams.find(id);
  if (found == streams.end()) return nullptr;
  auto body = std::move(found->second);
  streams.erase(found);
  return body;
}

}  // namespace orbela::http
