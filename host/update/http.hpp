#pragma once
// HTTPS requests of the updater (libcurl), made on the caller's thread.

#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace orbela::update {

struct HttpOptions {
  std::string user_agent;
  std::optional<std::string> ca_file;  // trust only this CA (test builds), else the system's store
  long connect_timeout_seconds = 30;
  std::uint64_t max_body_bytes = 512ull << 20;
  // The whole request, from connecting to the last byte, is given up after this long: a server that
  // answers a byte at a time cannot hold the updater without end.
  std::chrono::milliseconds deadline{std::chrono::minutes(30)};
  // And earlier when, for `low_speed_seconds` on end, fewer than `low_speed_bytes_per_second` arrive.
  long low_speed_bytes_per_second = 1024;
  long low_speed_seconds = 30;
};

struct HttpResponse {
  long status = 0;
  std::vector<std::uint8_t> body;
};

struct DownloadEvents {
  // The Content-Length the server announced, or none; called once, before any chunk.
  std::function<void(std::optional<std::uint64_t>)> started;
  std::function<void(std::uint64_t)> chunk;
};

// GET `url` over HTTPS with the given Accept header. Fails only when no whole answer came in time; an
// answer with any status is returned.
std::expected<HttpResponse, std::string> http_get(const std::string& url, const std::string& accept,
                                                  const HttpOptions& options, const DownloadEvents* events = nullptr);

}  // namespace orbela::update
