// Black-box test harness: starts the real orbela-server binary on a free port with a fresh data directory,
// talks HTTP to it with a small Beast client, and reads JSON answers. Shared by every API test file.
// With ORBELA_TEST_POSTGRES_URL set (a PostgreSQL server whose user may create databases), every started service
// runs on PostgreSQL instead: a fresh database per data directory (a restart on the same directory finds its
// data again), dropped when the test process ends, and a shared token secret, as several nodes would have.
#pragma once

#include <boost/json.hpp>

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orbela::apitest {

namespace json = boost::json;

// A fresh directory, removed with everything in it at the end of the scope.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

struct HttpResponse {
  int status = 0;
  std::map<std::string, std::string> headers;  // names lower-cased
  std::string body;

  // The header's value, or "" when absent.
  std::string header(const std::string& name) const;
  bool has_header(const std::string& name) const;
  json::value json() const;  // throws when the body is not JSON
  // The "error" text of a JSON error body ("" when there is none).
  std::string error() const;
};

using Headers = std::vector<std::pair<std::string, std::string>>;

class Client {
 public:
  Client(std::string host, std::uint16_t port) : host_(std::move(host)), port_(port) {}

  HttpResponse request(const std::string& method, const std::string& target, const std::string& body = "",
                       const Headers& headers = {}) const;
  HttpResponse get(const std::string& target, const Headers& headers = {}) const {
    return request("GET", target, "", headers);
  }
  HttpResponse post(const std::string& target, const json::value& body, const Headers& headers = {}) const;
  // Sends raw bytes as the whole request and reads one response (for what a well-behaved client never sends).
  HttpResponse raw(const std::string& bytes) const;

  // Conveniences for the sign-in endpoints; they return the raw answer.
  HttpResponse register_account(const std::string& username, const std::string& password) const;
  HttpResponse login(const std::string& username, const std::string& password) const;
  HttpResponse refresh(const std::string& refresh_token) const;

 private:
  std::string host_;
  std::uint16_t port_;
};

Headers bearer(const std::string& token);

// Whether started services run on PostgreSQL (ORBELA_TEST_POSTGRES_URL is set).
bool uses_postgres();

// The environment that points another run of the binary (with --data `data_dir`) at the store of the services on
// `data_dir`: on PostgreSQL its database; nothing on SQLite, where the data directory holds it.
std::map<std::string, std::string> store_env(const std::filesystem::path& data_dir);

// Path of the server binary: $ORBELA_SERVER_BIN, else the one this test was built with.
std::string server_binary();

struct ServerOptions {
  std::vector<std::string> args;                // added after --listen and --data
  std::map<std::string, std::string> env;       // on top of the inherited environment (ORBELA_* removed)
  std::optional<std::filesystem::path> data_dir;  // default: a fresh one, removed afterwards
};

class ServerProcess {
 public:
  // Starts the server and waits for its start line; throws with its error output when it does not start.
  explicit ServerProcess(ServerOptions options = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  // SIGTERM, then the exit status (or -signal when killed by one).
  int stop();

  const std::string& host() const { return host_; }
  std::uint16_t port() const { return port_; }
  std::string origin() const;
  const std::filesystem::path& data_dir() const { return data_dir_; }
  Client client() const { return Client(host_, port_); }
  std::string error_output() const;

 private:
  std::unique_ptr<TempDir> own_dir_;
  std::filesystem::path data_dir_;
  std::filesystem::path stderr_file_;
  pid_t pid_ = -1;
  std::string host_;
  std::uint16_t port_ = 0;
};

// Runs the server binary with these arguments to completion; returns exit status and error output.
struct RunResult {
  int status;
  std::string error_output;
};
RunResult run_server_to_exit(const std::vector<std::string>& args, const std::map<std::string, std::string>& env = {});

}  // namespace orbela::apitest
