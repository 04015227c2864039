/*
 * Fetches one HTTPS address with libcurl and gathers the body in memory. http_get configures a
 * handle and hands libcurl a Transfer; during curl_easy_perform libcurl calls on_data on the same
 * thread, which enforces the size limit, appends the bytes and reports progress. Afterwards
 * http_get turns the outcome into a response or an error text, testing the most specific causes
 * first.
 */
#include "update/http.hpp"

#include <curl/curl.h>

#include <memory>
#include <string_view>

namespace orbela::update {

namespace {

// Points at locals and arguments of http_get, so it is valid only during that call. too_large
// records why on_data stopped, since libcurl's own result would only speak of a failed write.
struct Transfer {
  CURL* curl;
  const HttpOptions* options;
  const DownloadEvents* events;
  HttpResponse* response;
  bool started = false;
  bool too_large = false;
};

// Reached from on_data with the first successful data and again from http_get at the end; the flag
// keeps the event to one call.
void start(Transfer& t) {
  if (t.started) return;
  t.started = true;
  if (!t.events || !t.events->started) return;
  // libcurl also reports -1 for an unknown length, so a failed query and a missing Content-Length
  // both become nullopt.
  curl_off_t length = -1;
  curl_easy_getinfo(t.curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
  t.events->started(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length)) : std::nullopt);
}

std::size_t on_data(char* data, std::size_t size, std::size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // Tested before appending, so the body never grows past the limit; a body of exactly
  // max_body_bytes is accepted.
  if (t.response->body.size() + n > t.options->max_body_bytes) {
    t.too_large = true;
    // Returning a count other than n makes libcurl abort the transfer.
    return 0;
  }
  long status = 0;
  curl_easy_getinfo(t.curl, CURLINFO_RESPONSE_CODE, &status);
  // Bodies of other statuses are kept for the caller but raise no events, so an error page does
  // not count as download progress.
  const bool success = status >= 200 && status < 300;
  if (success) start(t);
  t.response->body.insert(t.response->body.end(), data, data + n);
  if (success && t.events && t.events->chunk) t.events->chunk(n);
  return n;
}

// Keeps the number exact: 30 minutes gives "1800 s", while 1500 ms stays "1500 ms".
std::string seconds(std::chrono::milliseconds d) {
  const auto ms = d.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

}  // namespace

std::expected<HttpResponse, std::string> http_get(const std::string& url, const std::string& accept,
                                                  const HttpOptions& options, const DownloadEvents* events) {
  // A local static is initialised once even when threads race here. A failure is remembered too,
  // so later calls fail at once.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!initialised) return std::unexpected(std::string("the HTTP library could not be initialised"));
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return std::unexpected(std::string("the HTTP library could not be initialised"));
  // libcurl does not copy this list, so it must live until the transfer is over.
  std::unique_ptr<curl_slist, void (*)(curl_slist*)> headers(
      curl_slist_append(nullptr, ("Accept: " + accept).c_str()), curl_slist_free_all);

  HttpResponse response;
  Transfer t{curl.get(), &options, events, &response};
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  // Redirects have a protocol list of their own; with this one, a redirect to plain http fails
  // instead of being followed.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  curl_easy_setopt(c, CURLOPT_USERAGENT, options.user_agent.c_str());
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connect_timeout_seconds);
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(options.deadline.count()));
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, options.low_speed_bytes_per_second);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.low_speed_seconds);
  // Keeps libcurl from using signals for its timeouts, which would be unsuitable in a program with
  // several threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (options.ca_file) curl_easy_setopt(c, CURLOPT_CAINFO, options.ca_file->c_str());
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  // Starts out empty, so that error[0] tells below whether libcurl wrote a message or the generic
  // text for the code is needed.
  char error[CURL_ERROR_SIZE] = {};
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);

  const CURLcode code = curl_easy_perform(c);
  // Comes before the tests of code, which would report this deliberate stop as a missing answer.
  if (t.too_large) return std::unexpected(std::string("the answer from ") + url + " is too large");
  if (code == CURLE_OPERATION_TIMEDOUT) {
    // libcurl reports both limits with this code; its message tells the low-speed one apart.
    if (!std::string_view(error).starts_with("Operation too slow"))
      return std::unexpected("gave up on " + url + ": no whole answer within " + seconds(options.deadline));
    return std::unexpected("gave up on " + url + ": fewer than " + std::to_string(options.low_speed_bytes_per_second) +
                           " bytes a second came for " + std::to_string(options.low_speed_seconds) + " s");
  }
  if (code != CURLE_OK)
    return std::unexpected("no answer from " + url + ": " + (error[0] ? std::string(error) : curl_easy_strerror(code)));
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &response.status);
  if (response.status >= 200 && response.status < 300) start(t);  // an empty body started and ended at once
  return response;
}

}  // namespace orbela::update
