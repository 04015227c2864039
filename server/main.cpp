// orbela-server: the JSON API under /api, and the web build at / when given one.
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/address.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "account_command.hpp"
#include "api/pipeline.hpp"
#include "api/settings.hpp"
#include "auth/encoding.hpp"
#include "auth/service.hpp"
#include "http/cors.hpp"
#include "http/server.hpp"
#include "store/postgres/open.hpp"
#include "store/sqlite/open.hpp"

namespace fs = std::filesystem;
namespace asio = boost::asio;
using namespace orbela;

namespace {

// Returns the exit status for main to pass on: 1 for a failed start, where bad settings give 2.
int start_error(const std::string& message) {
  std::fprintf(stderr, "orbela-server: %s\n", message.c_str());
  return 1;
}

// The signing secret: from the environment, else from <data>/token-secret, created (mode 0600) when missing.
std::expected<std::string, std::string> token_secret(const api::Settings& settings) {
  if (settings.token_secret) return *settings.token_secret;
  fs::path file = settings.data_dir / "token-secret";
  // O_EXCL makes checking and creating a single step: when two processes start together, one
  // creates the file and the other gets EEXIST and goes on to read it.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    // 48 random bytes become 64 base64url characters, well over the minimum of 32 asked of a
    // stored secret.
    std::string secret = auth::base64url_encode(auth::random_bytes(48));
    bool ok = ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size());
    // The secret must reach the disk before it is used: if it were lost in a crash, the next start
    // would make another, and what was signed with this one would no longer verify.
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    // A partly written file must not stay, or the next start would find it and take the reading
    // path below.
    if (!ok) {
      ::unlink(file.c_str());
      return std::unexpected("cannot write " + file.string());
    }
    return secret;
  }
  if (errno != EEXIST) return std::unexpected("cannot create " + file.string() + ": " + std::strerror(errno));
  std::ifstream in(file, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string secret = ss.str();
  while (!secret.empty() && (secret.back() == '\n' || secret.back() == '\r' || secret.back() == ' ')) secret.pop_back();
  // A file that could not be opened leaves the stream failed, so it is reported here too. Trailing
  // line ends and spaces are gone by now and do not count towards the 32.
  if (!in || secret.size() < 32) return std::unexpected(file.string() + " holds no usable secret (32 characters or more)");
  return secret;
}

// The proxies whose forwarding headers count: every --trusted-proxy (taken out of `args`, which keeps the rest),
// else the comma-separated ORBELA_TRUSTED_PROXIES.
std::expected<http::TrustedProxies, std::string> trusted_proxies(std::vector<const char*>& args) {
  constexpr std::string_view flag = "--trusted-proxy";
  std::vector<std::string> entries;
  std::vector<const char*> rest;
  bool given = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    if (arg == "--help" || arg == "-h") return http::TrustedProxies();
    if (arg == flag) {
      if (i + 1 >= args.size()) return std::unexpected("--trusted-proxy needs a value");
      arg = args[++i];
    } else if (arg.starts_with(flag) && arg.size() > flag.size() && arg[flag.size()] == '=') {
      arg.remove_prefix(flag.size() + 1);
    } else {
      rest.push_back(args[i]);
      continue;
    }
    given = true;
    entries.emplace_back(arg);
  }
  args = std::move(rest);
  if (!given) {
    const char* env = std::getenv("ORBELA_TRUSTED_PROXIES");
    std::string_view list = env ? env : "";
    while (!list.empty()) {
      auto comma = list.find(',');
      std::string_view item = list.substr(0, comma);
      while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
      while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
      if (!item.empty()) entries.emplace_back(item);
      if (comma == std::string_view::npos) break;
      list.remove_prefix(comma + 1);
    }
  }
  auto parsed = http::TrustedProxies::parse(entries);
  if (!parsed && !given) return std::unexpected("ORBELA_TRUSTED_PROXIES: " + parsed.error());
  return parsed;
}

// The option list with the server's own options among the rest.
std::string full_usage() {
  std::string text = api::usage();
  const std::string lines =
      "  --trusted-proxy CIDR|ADDR   ORBELA_TRUSTED_PROXIES       a reverse proxy whose X-Forwarded-For names the client\n"
      "                                                           (per-client limits) and whose X-Forwarded-Proto https\n"
      "                                                           turns on HSTS; repeat, or comma-separate in the variable\n"
      "                                                           (none: forwarding headers are ignored)\n";
  auto secret = text.find("                              ORBELA_TOKEN_SECRET");
  text.insert(secret == std::string::npos ? text.size() : secret, lines);
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  // A closed standard output or a vanished peer must not kill the service.
  std::signal(SIGPIPE, SIG_IGN);
  std::vector<const char*> args(argv + 1, argv + argc);
  if (!args.empty() && std::string_view(args[0]) == "account") {
    return run_account_command(std::span<const char* const>(args.data() + 1, args.size() - 1));
  }
  auto proxies = trusted_proxies(args);
  if (!proxies) {
    std::fprintf(stderr, "orbela-server: %s\n", proxies.error().c_str());
    return 2;
  }
  auto parsed = api::parse_settings(std::span<const char* const>(args.data(), args.size()),
                                    [](const char* name) { return std::getenv(name); });
  if (!parsed) {
    std::fprintf(stderr, "orbela-server: %s\n", parsed.error().c_str());
    return 2;
  }
  api::Settings settings = std::move(*parsed);
  if (settings.show_help) {
    std::fputs(full_usage().c_str(), stdout);
    return 0;
  }

  std::error_code ec;
  fs::create_directories(settings.data_dir, ec);
  if (ec) return start_error("cannot create the data directory " + settings.data_dir.string() + ": " + ec.message());
  if (!settings.postgres_url && settings.database_path.has_parent_path()) fs::create_directories(settings.database_path.parent_path(), ec);

  auto secret = token_secret(settings);
  if (!secret) return start_error(secret.error());

  // SQLite: one node, the attempt counters in memory. PostgreSQL: any number of nodes on one database, which
  // also keeps the attempt counters (the messages of a failed open never show the URL's password).
  std::expected<std::unique_ptr<store::Store>, std::string> store;
  store::AttemptCounterFactory counters;
  if (settings.postgres_url) {
    store = store::open_postgres_store(*settings.postgres_url, settings.db_pool);
    if (!store) return start_error(store.error());
    counters = store::postgres_attempt_counters(**store);
  } else {
    store = store::open_sqlite_store(settings.database_path.string());
    if (!store) return start_error("database " + settings.database_path.string() + ": " + store.error());
  }

  std::unique_ptr<auth::GoogleVerifier> google;
  if (settings.google_client_id) {
    google = std::make_unique<auth::GoogleVerifier>(*settings.google_client_id, settings.google_jwks);
  }
  auth::AuthService auth_service(**store, *secret, settings.auth, std::move(google), counters);

  // One event loop per I/O thread, each run by its thread alone: a connection lives on one of them, so answering
  // it never wakes or waits on another thread (one loop shared by every thread did, for every completion).
  // The other loops are made first so that they outlive the first one: a connection being accepted when the
  // service stops is owned by the first loop (the acceptor's) and is let go when that loop goes, while its socket
  // already belongs to one of the others.
  std::vector<std::unique_ptr<asio::io_context>> more_loops;
  for (unsigned i = 1; i < settings.io_threads; ++i) more_loops.push_back(std::make_unique<asio::io_context>(1));
  asio::io_context io(1);
  asio::thread_pool workers(settings.worker_threads);
  http::BoundedPool password_work(settings.hash_threads, settings.hash_queue);

  asio::ip::tcp::endpoint endpoint;
  try {
    endpoint = {asio::ip::make_address(settings.listen_host), settings.listen_port};
  } catch (const std::exception&) {
    return start_error("the listen host must be an IP address, not " + settings.listen_host);
  }

  std::unique_ptr<api::Pipeline> app;
  std::unique_ptr<http::Server> server;
  try {
    // The server binds first so that the default origin can name the port actually chosen.
    // An import carries a whole account: its body may be far larger than any other request's.
    settings.limits.body_limit_by_path.emplace_back("/api/import", std::max<std::size_t>(settings.limits.body_limit, 32 * 1024 * 1024));
    server = std::make_unique<http::Server>(io, endpoint, settings.limits,
                                            [&app](http::Request&& req, const http::Peer& peer, http::Respond respond) {
                                              app->dispatch(std::move(req), peer, std::move(respond));
                                            });
    auto bound = server->local_endpoint();
    auto origins = settings.allowed_origins.empty()
                       ? api::default_origins(bound.address().to_string(), bound.port())
                       : settings.allowed_origins;
    app = std::make_unique<api::Pipeline>(api::Services{.store = **store, .auth = auth_service, .password_work = &password_work, .remote_store = settings.postgres_url.has_value()}, workers, origins, settings.web_root);
    // The pages call the API on their own origin; under another name of this address they still reach it here.
    http::PagePolicyOptions pages;
    pages.google_sign_in = settings.google_client_id.has_value();
    if (!bound.address().is_unspecified()) {
      std::string host = bound.address().to_string();
      if (bound.address().is_v6()) host = "[" + host + "]";
      pages.connect_origins.push_back("http://" + host + ":" + std::to_string(bound.port()));
    }
    auto cors = std::make_shared<http::Cors>(origins);
    std::vector<asio::io_context*> loops{&io};
    for (auto& loop : more_loops) loops.push_back(loop.get());
    server->spread_over(std::move(loops));
    server->set_policy(http::ServerPolicy{
        .trusted_proxies = std::move(*proxies),
        .answers = {.page_policy = http::page_security_policy(pages)},
        .decorate = [cors](const http::Request& req, http::Response& res) { cors->decorate(req, res); },
        .any_media_type_paths = {"/api/import"}});
  } catch (const std::exception& e) {
    return start_error(std::string("cannot start: ") + e.what());
  }

  asio::signal_set signals(io, SIGINT, SIGTERM);
  asio::steady_timer drain(io);
  auto deadline = std::chrono::steady_clock::now();
  std::function<void()> wait_for_drain;
  signals.async_wait([&](const boost::system::error_code& error, int) {
    if (error) return;
    server->shutdown();
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    wait_for_drain();
  });
  // Busy connections finish their answer; after five seconds the rest is cut off.
  wait_for_drain = [&] {
    if (server->active_sessions() == 0 || std::chrono::steady_clock::now() >= deadline) {
      for (auto& loop : more_loops) loop->stop();
      return io.stop();
    }
    drain.expires_after(std::chrono::milliseconds(20));
    drain.async_wait([&](const boost::system::error_code&) { wait_for_drain(); });
  };

  server->start();
  auto bound = server->local_endpoint();
  std::string host = bound.address().to_string();
  if (bound.address().is_v6()) host = "[" + host + "]";
  std::printf("orbela-server listening on http://%s:%u\n", host.c_str(), static_cast<unsigned>(bound.port()));
  std::fflush(stdout);

  std::vector<std::thread> io_threads;
  for (auto& loop : more_loops) {
    io_threads.emplace_back([&loop] {
      // Runs until the drain stops it, with or without connections.
      auto busy = asio::make_work_guard(*loop);
      loop->run();
    });
  }
  io.run();
  for (auto& t : io_threads) t.join();
  workers.join();
  password_work.join();
  std::printf("orbela-server stopped\n");
  return 0;
}
