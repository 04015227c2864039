// Start-up settings: every one a command-line flag with an environment variable of the same meaning
// (the flag wins). Secrets come only from the environment or the data directory.
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "auth/service.hpp"
#include "http/server.hpp"

namespace orbela::api {

struct Settings {
  std::string listen_host = "127.0.0.1";
  std::uint16_t listen_port = 8080;
  std::filesystem::path data_dir = "data";
  std::optional<std::filesystem::path> web_root;
  std::filesystem::path database_path;            // from `sqlite:PATH`; default <data>/orbela.db
  std::optional<std::string> postgres_url;        // from a postgresql:// or postgres:// URL: the PostgreSQL store
  unsigned db_pool = 0;                           // PostgreSQL connections per node; 0: workers + hash threads + 2
  std::vector<std::string> allowed_origins;       // empty: the defaults, filled in once the port is known
  std::optional<std::string> google_client_id;
  std::string google_jwks = "https://www.googleapis.com/oauth2/v3/certs";
  std::optional<std::string> token_secret;        // ORBELA_TOKEN_SECRET only (never a flag: flags show in ps)
  auth::AuthSettings auth;
  http::ServerLimits limits;
  unsigned io_threads = 1;                        // reading requests and writing answers
  unsigned worker_threads = 2;
  unsigned hash_threads = 1;                      // password hashing runs on its own threads
  unsigned hash_queue = 16;                       // hashes running and waiting before new ones are refused (503)
  bool show_help = false;
};

using Getenv = std::function<const char*(const char*)>;

// Parses argv (without the program name) and the environment.
std::expected<Settings, std::string> parse_settings(std::span<const char* const> args, const Getenv& getenv);

std::string usage();

// The default browser origins: the desktop window's and the service's own.
std::vector<std::string> default_origins(const std::string& host, std::uint16_t port);

}  // namespace orbela::api
