#include "tests/api/harness.hpp"

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <libpq-fe.h>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace orbela::apitest {

namespace fs = std::filesystem;
namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = beast::http;
using tcp = asio::ip::tcp;

TempDir::TempDir() {
  static std::atomic<int> counter{0};
  std::random_device rd;
  path_ = fs::temp_directory_path() /
          ("orbela-api-" + std::to_string(::getpid()) + "-" + std::to_string(counter++) + "-" + std::to_string(rd()));
  fs::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  fs::remove_all(path_, ec);
}

std::string HttpResponse::header(const std::string& name) const {
  auto it = headers.find(name);
  return it == headers.end() ? "" : it->second;
}

bool HttpResponse::has_header(const std::string& name) const { return headers.contains(name); }

json::value HttpResponse::json() const { return json::parse(body); }

std::string HttpResponse::error() const {
  boost::system::error_code ec;
  auto v = json::parse(body, ec);
  if (ec || !v.is_object()) return "";
  auto* e = v.as_object().if_contains("error");
  return e && e->is_string() ? std::string(e->as_string()) : "";
}

namespace {

HttpResponse read_response(tcp::socket& stream, bool head) {
  beast::flat_buffer buffer;
  bhttp::response_parser<bhttp::string_body> parser;
  parser.body_limit(64 * 1024 * 1024);
  parser.skip(head);
  bhttp::read(stream, buffer, parser);
  auto& res = parser.get();
  HttpResponse out;
  out.status = static_cast<int>(res.result_int());
  for (const auto& f : res) {
    std::string name(f.name_string());
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    out.headers[name] = std::string(f.value());
  }
  out.body = res.body();
  return out;
}

// A connected socket whose reads and writes give up after 30 seconds, so a hung server fails the test.
tcp::socket connect(const std::string& host, std::uint16_t port) {
  static asio::io_context io;  // synchronous use only: nothing ever runs it
  tcp::socket socket(io);
  socket.connect(tcp::endpoint(asio::ip::make_address(host), port));
  timeval tv{30, 0};
  ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  ::setsockopt(socket.native_handle(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
  return socket;
}

}  // namespace

HttpResponse Client::request(const std::string& method, const std::string& target, const std::string& body,
                             const Headers& headers) const {
  auto stream = connect(host_, port_);
  bhttp::request<bhttp::string_body> req;
  req.method_string(method);
  req.target(target);
  req.version(11);
  req.set(bhttp::field::host, host_ + ":" + std::to_string(port_));
  req.set(bhttp::field::connection, "close");
  for (const auto& [k, v] : headers) req.set(k, v);
  if (!body.empty() || method == "POST" || method == "PUT" || method == "PATCH") {
    req.body() = body;
    req.prepare_payload();
  }
  bhttp::write(stream, req);
  return read_response(stream, method == "HEAD");
}

HttpResponse Client::post(const std::string& target, const json::value& body, const Headers& headers) const {
  Headers all = {{"Content-Type", "application/json"}};
  all.insert(all.end(), headers.begin(), headers.end());
  return request("POST", target, json::serialize(body), all);
}

HttpResponse Client::raw(const std::string& bytes) const {
  auto stream = connect(host_, port_);
  asio::write(stream, asio::buffer(bytes));
  return read_response(stream, false);
}

HttpResponse Client::register_account(const std::string& username, const std::string& password) const {
  return post("/api/auth/register", {{"username", username}, {"password", password}});
}

HttpResponse Client::login(const std::string& username, const std::string& password) const {
  return post("/api/auth/login", {{"username", username}, {"password", password}});
}

HttpResponse Client::refresh(const std::string& refresh_token) const {
  return post("/api/auth/refresh", {{"refreshToken", refresh_token}});
}

Headers bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

std::string server_binary() {
  if (const char* bin = std::getenv("ORBELA_SERVER_BIN"); bin && *bin) return bin;
#ifdef ORBELA_SERVER_BIN
  return ORBELA_SERVER_BIN;
#else
  throw std::runtime_error("set ORBELA_SERVER_BIN to the orbela-server binary");
#endif
}

namespace {

// The inherited environment without ORBELA_* settings, plus the given ones.
std::vector<std::string> child_environment(const std::map<std::string, std::string>& extra) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "ORBELA_", 7) != 0) env.emplace_back(*e);
  }
  for (const auto& [k, v] : extra) env.push_back(k + "=" + v);
  return env;
}

pid_t spawn(const std::vector<std::string>& args, const std::map<std::string, std::string>& env, int stdout_fd,
            const fs::path& stderr_file) {
  std::vector<std::string> envs = child_environment(env);
  std::vector<char*> argv, envp;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const auto& e : envs) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    int err = ::open(stderr_file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) ::dup2(err, 2);
    if (stdout_fd >= 0) ::dup2(stdout_fd, 1);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

int wait_status(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
}

std::string slurp(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace

namespace {

// One statement on the server of `url` (libpq itself: it also runs at exit, after C++ libraries' statics are gone).
void run_on(const std::string& url, const std::string& sql) {
  PGconn* c = PQconnectdb(url.c_str());
  std::string error;
  if (PQstatus(c) != CONNECTION_OK) {
    error = PQerrorMessage(c);
  } else {
    PGresult* r = PQexec(c, sql.c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) error = PQresultErrorMessage(r);
    PQclear(r);
  }
  PQfinish(c);
  if (!error.empty()) throw std::runtime_error("test database: " + error);
}

// The databases this test process made, one per data directory; dropped when the process ends (or, for a
// directory the harness made, with its service). Names are ours alone: orbela_t_<pid>_<n>.
class TestDatabases {
 public:
  explicit TestDatabases(std::string url) : url_(std::move(url)) {}
  ~TestDatabases() {
    for (const auto& [dir, name] : made_) {
      try {
        run_on(url_, "DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)");
      } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
      }
    }
  }

  // Drops the database of a data directory that is gone (its services stopped).
  void drop(const fs::path& data_dir) {
    std::lock_guard lock(mutex_);
    auto it = made_.find(data_dir);
    if (it == made_.end()) return;
    try {
      run_on(url_, "DROP DATABASE IF EXISTS \"" + it->second + "\" WITH (FORCE)");
    } catch (const std::exception& e) {
      std::fprintf(stderr, "%s\n", e.what());
    }
    made_.erase(it);
  }

  // The URL of the database for services on `data_dir`, made on first use.
  std::string url_for(const fs::path& data_dir) {
    std::lock_guard lock(mutex_);
    auto it = made_.find(data_dir);
    if (it == made_.end()) {
      std::string name = "orbela_t_" + std::to_string(::getpid()) + "_" + std::to_string(++count_);
      run_on(url_, "CREATE DATABASE \"" + name + "\" TEMPLATE template0 ENCODING 'UTF8'");
      it = made_.emplace(data_dir, name).first;
    }
    // The same server and user, another database: the path of the URL replaced.
    auto scheme = url_.find("://");
    auto slash = url_.find('/', scheme + 3);
    auto query = url_.find('?', scheme + 3);
    std::string base = url_.substr(0, std::min(slash, query));
    std::string rest = query == std::string::npos ? "" : url_.substr(query);
    return base + "/" + it->second + rest;
  }

 private:
  std::string url_;
  std::mutex mutex_;
  std::map<fs::path, std::string> made_;
  int count_ = 0;
};

TestDatabases* test_databases() {
  static std::unique_ptr<TestDatabases> databases = [] {
    const char* url = std::getenv("ORBELA_TEST_POSTGRES_URL");
    return url && *url ? std::make_unique<TestDatabases>(url) : nullptr;
  }();
  return databases.get();
}

// What every node of a test deployment shares; never a real secret.
constexpr const char* kTestTokenSecret = "orbela-api-tests-shared-signing-secret-not-for-use";

}  // namespace

bool uses_postgres() { return test_databases() != nullptr; }

std::map<std::string, std::string> store_env(const fs::path& data_dir) {
  if (auto* databases = test_databases()) return {{"ORBELA_DATABASE_URL", databases->url_for(data_dir)}};
  return {};
}

ServerProcess::ServerProcess(ServerOptions options) {
  if (options.data_dir) {
    data_dir_ = *options.data_dir;
  } else {
    own_dir_ = std::make_unique<TempDir>();
    data_dir_ = own_dir_->path() / "data";
  }
  stderr_file_ = fs::temp_directory_path() / ("orbela-api-stderr-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(reinterpret_cast<std::uintptr_t>(this)));
  std::vector<std::string> args = {server_binary(), "--listen", "127.0.0.1:0", "--data", data_dir_.string()};
  // Tests sign up many accounts from one address; the sign-up limit has its own tests (a flag wins over this).
  options.env.try_emplace("ORBELA_SIGNUP_ATTEMPTS", "100000");
  // On PostgreSQL: this data directory's database and the shared secret (a test's own --database flag or secret
  // wins).
  if (auto* databases = test_databases()) {
    options.env.try_emplace("ORBELA_DATABASE_URL", databases->url_for(data_dir_));
    options.env.try_emplace("ORBELA_TOKEN_SECRET", kTestTokenSecret);
  }
  args.insert(args.end(), options.args.begin(), options.args.end());

  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = spawn(args, options.env, fds[1], stderr_file_);
  ::close(fds[1]);

  // The start line: "orbela-server listening on http://HOST:PORT".
  std::string line;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char buf[256];
    auto n = ::read(fds[0], buf, sizeof buf);
    if (n <= 0) break;
    line.append(buf, static_cast<std::size_t>(n));
  }
  ::close(fds[0]);  // later output goes nowhere; the server only prints its start and stop lines
  auto at = line.find("http://");
  auto nl = line.find('\n');
  if (at == std::string::npos || nl == std::string::npos) {
    ::kill(pid_, SIGKILL);
    wait_status(pid_);
    pid_ = -1;
    throw std::runtime_error("the server did not start: " + line + slurp(stderr_file_));
  }
  std::string address = line.substr(at + 7, nl - at - 7);
  auto colon = address.rfind(':');
  host_ = address.substr(0, colon);
  port_ = static_cast<std::uint16_t>(std::stoi(address.substr(colon + 1)));
}

ServerProcess::~ServerProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    wait_status(pid_);
  }
  // In a checked build a sanitizer report in the service's output fails the test that ran it, even when the
  // report came after the test's last request.
  if (std::string out = slurp(stderr_file_); out.find("AddressSanitizer") != std::string::npos ||
                                              out.find("ThreadSanitizer") != std::string::npos ||
                                              out.find("runtime error:") != std::string::npos) {
    ADD_FAILURE() << "the service reported a fault:\n" << out;
  }
  std::error_code ec;
  fs::remove(stderr_file_, ec);
  // A data directory of its own goes with this process, and so does its database.
  if (own_dir_ && test_databases()) test_databases()->drop(data_dir_);
}

int ServerProcess::stop() {
  if (pid_ <= 0) return -1;
  ::kill(pid_, SIGTERM);
  int status = wait_status(pid_);
  pid_ = -1;
  return status;
}

std::string ServerProcess::origin() const { return "http://" + host_ + ":" + std::to_string(port_); }

std::string ServerProcess::error_output() const { return slurp(stderr_file_); }

RunResult run_server_to_exit(const std::vector<std::string>& args, const std::map<std::string, std::string>& env) {
  TempDir dir;
  std::vector<std::string> all = {server_binary()};
  all.insert(all.end(), args.begin(), args.end());
  int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  pid_t pid = spawn(all, env, devnull, dir.path() / "stderr");
  ::close(devnull);
  int status = wait_status(pid);
  return {status, slurp(dir.path() / "stderr")};
}

}  // namespace orbela::apitest
