/*
 * Turns the command line and the environment into one Settings value, or into an error text. A
 * single table ties each flag to its variable and to a function that checks a value and stores it,
 * so both sources meet the same checks. Flags are first collected with their values; then the
 * table is walked and each option is applied from its flags or, failing those, from its variable.
 * The database and the pool size depend on other settings and are settled after that. The first
 * error ends the parse.
 */
#include "api/settings.hpp"

#include <algorithm>
#include <charconv>
#include <thread>

namespace orbela::api {

namespace {

// Accepts text only when the whole of it is one decimal number from min to max, both included.
// from_chars takes no leading space or plus sign, and no minus for an unsigned T, so "-1" is
// refused there instead of wrapping to a huge value.
template <typename T>
std::optional<T> parse_number(std::string_view text, T min, T max) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for T sets ec, as 99999 does for a 16-bit port, and so does empty text. In
  // "80x" the 80 is read but end stops short of the text, so it is refused too.
  if (ec != std::errc() || end != text.data() + text.size() || value < min || value > max) return std::nullopt;
  return value;
}

// Splits at commas, trims the spaces around each item and drops empty ones: "a, b," gives a and b,
// and "," gives nothing.
std::vector<std::string> split_list(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    auto comma = text.find(',');
    std::string_view item = text.substr(0, comma);
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
    if (!item.empty()) out.emplace_back(item);
    // Without this break the last item would be read forever: npos + 1 wraps to 0, and
    // remove_prefix would take nothing off.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

// Splits HOST:PORT and writes to s only once both halves have passed, so a refused address leaves
// the settings as they were.
std::expected<void, std::string> parse_listen(std::string_view text, Settings& s) {
  std::string_view host, port;
  // An IPv6 host holds colons itself, so it comes in brackets, which are stripped here: "[::1]:0"
  // has "]:" at index 4, giving host ::1 and port 0.
  if (text.starts_with('[')) {
    auto close = text.find("]:");
    if (close == std::string_view::npos) return std::unexpected("listen address must be HOST:PORT");
    host = text.substr(1, close - 1);
    port = text.substr(close + 2);
  } else {
    // The last colon parts host and port. With none, as in "8080", or with one at the very start,
    // as in ":80", no host is named.
    auto colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return std::unexpected("listen address must be HOST:PORT");
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
  }
  auto p = parse_number<std::uint16_t>(port, 0, 65535);
  if (!p || host.empty()) return std::unexpected("listen address must be HOST:PORT, not " + std::string(text));
  s.listen_host = std::string(host);
  s.listen_port = *p;
  return {};
}

// A sqlite: URL fills database_path, a PostgreSQL one postgres_url, and the other field is left
// alone. parse_settings calls this at most once, with the last URL given, so two URLs cannot fill
// both.
std::expected<void, std::string> parse_database(std::string_view url, Settings& s) {
  if (url.starts_with("sqlite:")) {
    std::string_view path = url.substr(7);
    if (path.starts_with("//")) path.remove_prefix(2);
    if (path.empty()) return std::unexpected("the database URL sqlite:PATH needs a path");
    s.database_path = std::string(path);
    return {};
  }
  if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
    s.postgres_url = std::string(url);
    return {};
  }
  return std::unexpected("unknown database URL (expected sqlite:PATH or postgresql://…)");
}

// One row of the option table. apply gets the raw text from either source and stores the checked
// value, or returns an error that does not name the variable; parse_settings puts that name in
// front.
struct Option {
  const char* flag;
  const char* env;
  std::function<std::expected<void, std::string>(std::string_view, Settings&)> apply;
};

// Builds the apply function for a whole-number field of AuthSettings, chosen by the pointer to
// member. The lambda keeps the pointer what and not a copy of its text, so pass a string literal
// or something that lives as long.
template <typename T>
std::function<std::expected<void, std::string>(std::string_view, Settings&)> number(const char* what, T min, T max,
                                                                                     T auth::AuthSettings::* field) {
  return [=](std::string_view v, Settings& s) -> std::expected<void, std::string> {
    auto n = parse_number<T>(v, min, max);
    if (!n) return std::unexpected(std::string(what) + " must be a whole number from " + std::to_string(min) +
                                   " to " + std::to_string(max));
    s.auth.*field = *n;
    return {};
  };
}

// The table is built on the first call and does not change afterwards, so the addresses of its
// rows stay valid. parse_settings relies on that when it remembers rows and compares them by
// pointer.
const std::vector<Option>& options() {
  using R = std::expected<void, std::string>;
  static const std::vector<Option> list = {
      {"--listen", "ORBELA_LISTEN", parse_listen},
      {"--data", "ORBELA_DATA_DIR", [](std::string_view v, Settings& s) -> R { s.data_dir = std::string(v); return {}; }},
      {"--web", "ORBELA_WEB_ROOT", [](std::string_view v, Settings& s) -> R { s.web_root = std::string(v); return {}; }},
      {"--database", "ORBELA_DATABASE_URL", parse_database},
      {"--db-pool", "ORBELA_DB_POOL",
       [](std::string_view v, Settings& s) -> R {
         // Refusing 0 leaves it free to mean "not set" until the pool size is worked out at the
         // end of parse_settings.
         auto n = parse_number<unsigned>(v, 1, 1000);
         if (!n) return std::unexpected("the database pool must be a number from 1 to 1000");
         s.db_pool = *n;
         return {};
       }},
      {"--allow-origin", "ORBELA_ALLOWED_ORIGINS",
       [](std::string_view v, Settings& s) -> R {
         // Adds to the list instead of replacing it, so a repeated flag collects origins, and one
         // value may itself hold several separated by commas.
         for (auto& o : split_list(v)) s.allowed_origins.push_back(std::move(o));
         return {};
       }},
      {"--google-client-id", "ORBELA_GOOGLE_CLIENT_ID",
       [](std::string_view v, Settings& s) -> R {
         if (!v.empty()) s.google_client_id = std::string(v);
         return {};
       }},
      {"--google-jwks", "ORBELA_GOOGLE_JWKS",
       [](std::string_view v, Settings& s) -> R {
         if (v.empty()) return std::unexpected("the Google key set needs a path or URL");
         s.google_jwks = std::string(v);
         return {};
       }},
      {"--access-token-ttl", "ORBELA_ACCESS_TOKEN_TTL",
       number<std::int64_t>("the access token lifetime (seconds)", 1, 86400, &auth::AuthSettings::access_token_ttl)},
      {"--refresh-token-ttl", "ORBELA_REFRESH_TOKEN_TTL",
       number<std::int64_t>("the refresh token lifetime (seconds)", 60, 400LL * 86400,
                            &auth::AuthSettings::refresh_token_ttl)},
      {"--login-attempts", "ORBELA_LOGIN_ATTEMPTS",
       number<int>("failed sign-ins per address and client", 1, 1000000,
                   &auth::AuthSettings::login_failures_per_address)},
      {"--login-client-attempts", "ORBELA_LOGIN_CLIENT_ATTEMPTS",
       number<int>("failed sign-ins per client", 1, 1000000, &auth::AuthSettings::login_failures_per_client)},
      {"--app-redeem-attempts", "ORBELA_APP_REDEEM_ATTEMPTS",
       number<int>("failed desktop sign-in redemptions per client", 1, 1000000,
                   &auth::AuthSettings::app_redeems_per_client)},
      {"--login-window", "ORBELA_LOGIN_WINDOW",
       number<std::int64_t>("the sign-in attempt window (seconds)", 1, 86400, &auth::AuthSettings::login_window)},
      {"--signup-attempts", "ORBELA_SIGNUP_ATTEMPTS",
       number<int>("sign-ups per client", 1, 1000000, &auth::AuthSettings::signups_per_client)},
      {"--signup-window", "ORBELA_SIGNUP_WINDOW",
       number<std::int64_t>("the sign-up window (seconds)", 1, 86400, &auth::AuthSettings::signup_window)},
      {"--body-limit", "ORBELA_BODY_LIMIT",
       [](std::string_view v, Settings& s) -> R {
         auto n = parse_number<std::size_t>(v, 1024, std::size_t(1) << 30);
         if (!n) return std::unexpected("the body limit must be a number of bytes from 1024");
         s.limits.body_limit = *n;
         return {};
       }},
      {"--workers", "ORBELA_WORKERS",
       [](std::string_view v, Settings& s) -> R {
         auto n = parse_number<unsigned>(v, 1, 256);
         if (!n) return std::unexpected("workers must be a number from 1 to 256");
         s.worker_threads = *n;
         return {};
       }},
      {"--io-threads", "ORBELA_IO_THREADS",
       [](std::string_view v, Settings& s) -> R {
         auto n = parse_number<unsigned>(v, 1, 256);
         if (!n) return std::unexpected("I/O threads must be a number from 1 to 256");
         s.io_threads = *n;
         return {};
       }},
      {"--hash-threads", "ORBELA_HASH_THREADS",
       [](std::string_view v, Settings& s) -> R {
         auto n = parse_number<unsigned>(v, 1, 256);
         if (!n) return std::unexpected("hash threads must be a number from 1 to 256");
         s.hash_threads = *n;
         return {};
       }},
      {"--hash-queue", "ORBELA_HASH_QUEUE",
       [](std::string_view v, Settings& s) -> R {
         auto n = parse_number<unsigned>(v, 1, 100000);
         if (!n) return std::unexpected("the hash queue must be a number from 1 to 100000");
         s.hash_queue = *n;
         return {};
       }},
      {"--max-connections", "ORBELA_MAX_CONNECTIONS",
       [](std::string_view v, Settings& s) -> R {
         auto n = parse_number<std::size_t>(v, 1, 1000000);
         if (!n) return std::unexpected("the connection limit must be a number from 1 to 1000000");
         s.limits.max_connections = *n;
         return {};
       }},
      {"--max-connections-per-address", "ORBELA_MAX_CONNECTIONS_PER_ADDRESS",
       [](std::string_view v, Settings& s) -> R {
         auto n = parse_number<std::size_t>(v, 1, 1000000);
         if (!n) return std::unexpected("the per-address connection limit must be a number from 1 to 1000000");
         s.limits.max_connections_per_address = *n;
         return {};
       }},
  };
  return list;
}

}  // namespace

// With show_help set the result is only partly filled, so a caller must look at that field before
// using the rest.
std::expected<Settings, std::string> parse_settings(std::span<const char* const> args, const Getenv& getenv) {
  Settings s;
  // hardware_concurrency may return 0 when the number of cores is unknown; the lower bounds cover
  // that. With 6 cores the defaults are 6 workers, 4 I/O threads and 3 hash threads; with 1 core
  // they are 2, 1 and 1.
  s.worker_threads = std::max(2u, std::thread::hardware_concurrency());
  s.io_threads = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  s.hash_threads = std::max(1u, std::thread::hardware_concurrency() / 2);
  const auto& opts = options();

  // Flags first, remembered; the environment fills in what no flag gave.
  std::vector<std::pair<const Option*, std::string>> given;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    // Help ends the parse at once: later arguments are not looked at, the environment is not read
    // and no database path is set. An unknown option before it is still an error.
    if (arg == "--help" || arg == "-h") {
      s.show_help = true;
      return s;
    }
    std::string_view name = arg, value;
    bool has_value = false;
    // Only the first = separates, so --data=a=b gives the value a=b.
    if (auto eq = arg.find('='); eq != std::string_view::npos && arg.starts_with("--")) {
      name = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      has_value = true;
    }
    const Option* opt = nullptr;
    for (const auto& o : opts) {
      if (name == o.flag) opt = &o;
    }
    if (!opt) return std::unexpected("unknown option " + std::string(arg) + " (see --help)");
    if (!has_value) {
      if (i + 1 >= args.size()) return std::unexpected(std::string(name) + " needs a value");
      // The next argument is the value whatever it looks like, and the increment keeps the loop
      // from reading it as an option.
      value = args[++i];
    }
    given.emplace_back(opt, std::string(value));
  }
  std::optional<std::string> database_url;
  for (const auto& o : opts) {
    bool from_flag = false;
    // Repeats are applied in the order given: for a single value the last one wins, while each
    // --allow-origin adds to the list.
    for (const auto& [opt, value] : given) {
      if (opt != &o) continue;
      from_flag = true;
      if (std::string_view(o.flag) == "--database") {
        database_url = value;
        continue;
      }
      if (auto r = o.apply(value, s); !r) return std::unexpected(r.error());
    }
    // One use of the flag shuts out the variable altogether, so origins from flags are not mixed
    // with those from ORBELA_ALLOWED_ORIGINS.
    if (from_flag) continue;
    const char* env = getenv(o.env);
    // A variable set to nothing counts as not set.
    if (!env || !*env) continue;
    if (std::string_view(o.flag) == "--database") {
      database_url = env;
      continue;
    }
    if (auto r = o.apply(env, s); !r) return std::unexpected(std::string(o.env) + ": " + r.error());
  }
  // The database default depends on the data directory, so it is settled last.
  if (database_url) {
    if (auto r = parse_database(*database_url, s); !r) return std::unexpected(r.error());
  } else {
    // With --data /srv/orbela and no URL this is /srv/orbela/orbela.db. After a PostgreSQL URL
    // database_path stays empty.
    s.database_path = s.data_dir / "orbela.db";
  }
  // Read apart from the option table, so no flag can set it. The length is counted in bytes: 31
  // are refused, 32 pass.
  if (const char* secret = getenv("ORBELA_TOKEN_SECRET"); secret && *secret) {
    if (std::string_view(secret).size() < 32) return std::unexpected("ORBELA_TOKEN_SECRET must be at least 32 characters");
    s.token_secret = secret;
  }
  // Every node on one PostgreSQL database must accept the tokens the others sign.
  if (s.postgres_url && !s.token_secret) {
    return std::unexpected(
        "with a PostgreSQL database every node signs tokens with one shared secret: set ORBELA_TOKEN_SECRET "
        "(at least 32 characters, the same on every node)");
  }
  // This runs after the options so that it sees the final thread counts: 6 workers and 3 hash
  // threads give 11 connections. A size set by the user is at least 1 and is kept.
  if (s.db_pool == 0) s.db_pool = s.worker_threads + s.hash_threads + 2;
  return s;
}

std::vector<std::string> default_origins(const std::string& host, std::uint16_t port) {
  bool v6 = host.find(':') != std::string::npos;
  return {"app://orbela", "http://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port)};
}

// The defaults in this text are written out and not read from Settings, so a new option or a
// changed default needs an edit here as well.
std::string usage() {
  return R"(Usage: orbela-server [options]

The Orbela service: the JSON API under /api and, with --web, the web build at /.
Every option can also be given as the environment variable shown (the option wins).

  --listen HOST:PORT          ORBELA_LISTEN                address to listen on (127.0.0.1:8080; port 0 picks one)
  --data DIR                  ORBELA_DATA_DIR              data directory: database and generated token secret (./data)
  --web DIR                   ORBELA_WEB_ROOT              serve this web build at /
  --database URL              ORBELA_DATABASE_URL          sqlite:PATH (default sqlite:DIR/orbela.db), or
                                                           postgresql://USER@HOST:PORT/DB for several nodes on one
                                                           PostgreSQL database (needs ORBELA_TOKEN_SECRET; put a
                                                           password in the variable, not the flag, or in ~/.pgpass)
  --db-pool N                 ORBELA_DB_POOL               PostgreSQL connections per node (workers + hash threads + 2)
  --allow-origin ORIGIN       ORBELA_ALLOWED_ORIGINS       browser origin allowed by CORS; repeat, or comma-separate in
                                                           the variable (default: app://orbela and the service's own)
  --google-client-id ID       ORBELA_GOOGLE_CLIENT_ID      enables Google sign-in
  --google-jwks PATH|URL      ORBELA_GOOGLE_JWKS           Google's key set (default: Google's published URL)
  --access-token-ttl SECONDS  ORBELA_ACCESS_TOKEN_TTL      access token lifetime (900)
  --refresh-token-ttl SECONDS ORBELA_REFRESH_TOKEN_TTL     refresh token lifetime from each renewal (2592000)
  --login-attempts N          ORBELA_LOGIN_ATTEMPTS        failed sign-ins of one address from one client address
                                                           before each further one waits 2, 4, 8... seconds (5)
  --login-client-attempts N   ORBELA_LOGIN_CLIENT_ATTEMPTS failed sign-ins of any address from one client address
                                                           before that client pauses for the window (100)
  --login-window SECONDS      ORBELA_LOGIN_WINDOW          the window those attempts are counted in (900)
  --app-redeem-attempts N     ORBELA_APP_REDEEM_ATTEMPTS   failed desktop sign-in redemptions per client address in
                                                           the sign-in window (30)
  --signup-attempts N         ORBELA_SIGNUP_ATTEMPTS       sign-ups per client address in the sign-up window (20)
  --signup-window SECONDS     ORBELA_SIGNUP_WINDOW         the window sign-ups are counted in (3600)
  --body-limit BYTES          ORBELA_BODY_LIMIT            largest request body (1048576)
  --workers N                 ORBELA_WORKERS               threads for database work (the number of cores, at least 2)
  --io-threads N              ORBELA_IO_THREADS            threads reading requests and writing answers; with SQLite
                                                           they also answer the repeat reads (the cores, at most 4)
  --hash-threads N            ORBELA_HASH_THREADS          threads for password hashing (half the cores, at least 1)
  --hash-queue N              ORBELA_HASH_QUEUE            password checks running and waiting before more are
                                                           answered 429 (16)
  --max-connections N         ORBELA_MAX_CONNECTIONS       open connections in all (4096)
  --max-connections-per-address N
                              ORBELA_MAX_CONNECTIONS_PER_ADDRESS
                                                           open connections from one client address (256)
                              ORBELA_TOKEN_SECRET          access-token signing secret, at least 32 characters; when
                                                           unset one is generated into DIR/token-secret (mode 0600);
                                                           required with PostgreSQL, the same on every node
)";
}

}  // namespace orbela::api
