// Service benchmark: starts the real orbela-server on a fresh data directory and prints figures for
//   - token signing and checking in process,
//   - GET /api/ping and GET /api/me (bearer check + database read) over keep-alive connections,
//   - POST /api/auth/login (argon2id on the worker pool), sequential and concurrent.
// Usage: orbela-server-bench [seconds-per-phase=3] [connections=4]
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/json.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "auth/jwt.hpp"
#include "tests/api/harness.hpp"

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;
using namespace orbela;

namespace {

// The tally of one connection. Each worker fills its own, and report folds them into one.
struct Figures {
  long requests = 0;
  long failures = 0;
  std::vector<double> latencies_ms;
};

// One keep-alive connection sending the same request until the deadline.
Figures hammer(const std::string& host, std::uint16_t port, bhttp::request<bhttp::string_body> req,
               Clock::time_point deadline) {
  // The host must be a literal IP address, since make_address parses text and does no name lookup.
  // The connection is opened after the deadline was fixed, so connecting uses up part of the
  // phase.
  Figures f;
  asio::io_context io;
  tcp::socket socket(io);
  socket.connect(tcp::endpoint(asio::ip::make_address(host), port));
  // Kept outside the loop because a read may pull in bytes past the current response; they stay
  // here for the next read on the same connection.
  boost::beast::flat_buffer buffer;
  // The deadline is checked only between requests, so a request already sent is waited for and
  // counted even when its answer comes later.
  while (Clock::now() < deadline) {
    auto t0 = Clock::now();
    bhttp::write(socket, req);
    bhttp::response<bhttp::string_body> res;
    bhttp::read(socket, buffer, res);
    f.latencies_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    ++f.requests;
    // Redirects count as failures too. A failed request still adds to the request count and to the
    // latencies.
    if (res.result_int() >= 300) ++f.failures;
  }
  return f;
}

// Merges the samples of the connections before sorting, so the percentiles cover the whole phase
// instead of averaging one percentile per connection.
void report(const char* name, std::vector<Figures> parts, double seconds) {
  Figures all;
  for (auto& p : parts) {
    all.requests += p.requests;
    all.failures += p.failures;
    all.latencies_ms.insert(all.latencies_ms.end(), p.latencies_ms.begin(), p.latencies_ms.end());
  }
  std::sort(all.latencies_ms.begin(), all.latencies_ms.end());
  // Reads the sorted samples at a rank rounded down, without interpolation. With 10 samples, p50
  // takes index 4 (0.5 * 9 = 4.5) and p99 index 8 (8.91). The empty check comes first because
  // size() - 1 would wrap around at zero.
  auto pct = [&](double q) {
    return all.latencies_ms.empty() ? 0.0 : all.latencies_ms[static_cast<std::size_t>(q * (all.latencies_ms.size() - 1))];
  };
  // The rate divides by the nominal phase length: 30000 requests in a 3 s phase print as 10000
  // req/s.
  std::printf("%-34s %9.0f req/s   p50 %7.2f ms   p99 %7.2f ms   (%ld requests, %ld failed)\n", name,
              static_cast<double>(all.requests) / seconds, pct(0.5), pct(0.99), all.requests, all.failures);
}

bhttp::request<bhttp::string_body> make_request(bhttp::verb verb, const std::string& target, const std::string& body,
                                                const std::string& token = "") {
  // Beast writes the HTTP version as major * 10 + minor, so 11 means HTTP/1.1.
  bhttp::request<bhttp::string_body> req{verb, target, 11};
  req.set(bhttp::field::host, "bench");
  req.set(bhttp::field::content_type, "application/json");
  if (!token.empty()) req.set(bhttp::field::authorization, "Bearer " + token);
  req.body() = body;
  // Derives the length header from the body, so it has to follow the assignment of the body.
  req.prepare_payload();
  req.keep_alive(true);
  return req;
}

void run_phase(const char* name, const apitest::ServerProcess& server, int connections, double seconds,
               const bhttp::request<bhttp::string_body>& req) {
  // One deadline is shared by the connections, so they stop sending together. The cast is needed
  // because fractional seconds do not convert implicitly to the clock's ticks.
  auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  // Sized before the threads start: each thread writes only its own element and the vector never
  // reallocates, so no lock is needed.
  std::vector<Figures> parts(static_cast<std::size_t>(connections));
  std::vector<std::thread> threads;
  for (int i = 0; i < connections; ++i) {
    // The index is captured by value because the loop goes on changing it. The other captures are
    // references, which stay valid because the threads are joined before this function returns.
    threads.emplace_back([&, i] { parts[static_cast<std::size_t>(i)] = hammer(server.host(), server.port(), req, deadline); });
  }
  for (auto& t : threads) t.join();
  report(name, std::move(parts), seconds);
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;
  int connections = argc > 2 ? std::atoi(argv[2]) : 4;
  std::printf("machine: %u hardware threads; %d connections; %.1f s per phase\n",
              std::thread::hardware_concurrency(), connections, seconds);

  {
    auth::TokenSigner signer("bench-secret-bench-secret-bench-secret-00");
    auto t0 = Clock::now();
    const int n = 200000;
    std::string token;
    // Each pass overwrites the token, so only the last one is left for the checking loop.
    for (int i = 0; i < n; ++i) token = signer.sign(i + 1, 0, 4102444800);
    auto t1 = Clock::now();
    long ok = 0;
    // Adds 1 for each accepted token. Printing the sum shows whether the checks succeeded, 200000
    // when all did, and keeps their results in use.
    for (int i = 0; i < n; ++i) ok += signer.verify(token, 1).has_value();
    auto t2 = Clock::now();
    // Average cost per token: 1 s for the 200000 rounds gives 5 us.
    auto per_us = [&](auto d) { return std::chrono::duration<double, std::micro>(d).count() / n; };
    std::printf("%-34s %9.2f us/token\n%-34s %9.2f us/token (%ld valid)\n", "access token: sign", per_us(t1 - t0),
                "access token: verify", per_us(t2 - t1), ok);
  }

  apitest::ServerProcess server;
  auto client = server.client();
  // Has to come before the phases below: it yields the bearer token for /api/me and creates the
  // account that the login phases use.
  auto session = client.register_account("bench@example.com", "bench password").json();
  std::string token(session.at("token").as_string());

  run_phase("GET /api/ping", server, connections, seconds, make_request(bhttp::verb::get, "/api/ping", ""));
  run_phase("GET /api/me (bearer + read)", server, connections, seconds,
            make_request(bhttp::verb::get, "/api/me", "", token));
  std::string login = R"({"username":"bench@example.com","password":"bench password"})";
  // With one connection, each login starts after the previous answer, which gives the latency
  // without competing logins; the next phase repeats the same request over several connections.
  run_phase("POST /api/auth/login (1 conn)", server, 1, seconds, make_request(bhttp::verb::post, "/api/auth/login", login));
  run_phase("POST /api/auth/login", server, connections, seconds,
            make_request(bhttp::verb::post, "/api/auth/login", login));
  std::printf("server exit status: %d\n", server.stop());
  return 0;
}
