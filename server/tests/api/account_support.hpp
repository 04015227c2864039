// What the account tests share: a look into the database behind a service (both stores), the account's id from
// its session, and a run of the binary's account command with a given standard input.
#pragma once

#include <fcntl.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "tests/api/harness.hpp"
#include "tests/support/rs256.hpp"

extern char** environ;

namespace orbela::apitest::account {

// The account id a session's access token names.
inline std::int64_t user_id(const json::value& session) {
  return std::stoll(std::string(testing::jwt_payload(std::string(session.at("token").as_string())).at("sub").as_string()));
}

// The "field" of a JSON error answer ("" when it names none).
inline std::string field_of(const HttpResponse& res) {
  try {
    const json::value body = res.json();
    if (const auto* f = body.as_object().if_contains("field"); f && f->is_string()) return std::string(f->as_string());
  } catch (const std::exception&) {
  }
  return {};
}

// Read-only queries on the store of the services on one data directory; every query answers one number.
class StoreView {
 public:
  explicit StoreView(const std::filesystem::path& data_dir) {
    auto env = store_env(data_dir);
    if (auto it = env.find("ORBELA_DATABASE_URL"); it != env.end()) {
      pg_ = PQconnectdb(it->second.c_str());
      if (PQstatus(pg_) != CONNECTION_OK) throw std::runtime_error(PQerrorMessage(pg_));
    } else if (sqlite3_open_v2((data_dir / "orbela.db").c_str(), &lite_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      throw std::runtime_error("cannot open the SQLite database");
    }
  }
  ~StoreView() {
    if (pg_) PQfinish(pg_);
    if (lite_) sqlite3_close(lite_);
  }
  StoreView(const StoreView&) = delete;
  StoreView& operator=(const StoreView&) = delete;

  // Every table with an owner column `user_id`.
  std::vector<std::string> owned_tables() const {
    return texts(pg_ ? "SELECT table_name FROM information_schema.columns WHERE table_schema = current_schema() AND "
                       "column_name = 'user_id' ORDER BY table_name"
                     : "SELECT m.name FROM sqlite_master m, pragma_table_info(m.name) c WHERE m.type = 'table' AND "
                       "c.name = 'user_id' ORDER BY m.name");
  }
  std::vector<std::string> tables() const {
    return texts(pg_ ? "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema()"
                     : "SELECT name FROM sqlite_master WHERE type = 'table'");
  }

  std::int64_t number(const std::string& sql) const {
    auto out = texts(sql);
    if (out.size() != 1) throw std::runtime_error("one row expected: " + sql);
    return std::stoll(out[0]);
  }

 private:
  std::vector<std::string> texts(const std::string& sql) const {
    std::vector<std::string> out;
    if (pg_) {
      PGresult* r = PQexec(pg_, sql.c_str());
      if (PQresultStatus(r) != PGRES_TUPLES_OK) {
        std::string e = PQresultErrorMessage(r);
        PQclear(r);
        throw std::runtime_error(e + sql);
      }
      for (int i = 0; i < PQntuples(r); ++i) out.emplace_back(PQgetvalue(r, i, 0));
      PQclear(r);
      return out;
    }
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(lite_, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) {
      throw std::runtime_error(std::string(sqlite3_errmsg(lite_)) + ": " + sql);
    }
    while (sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    sqlite3_finalize(st);
    return out;
  }

  PGconn* pg_ = nullptr;
  sqlite3* lite_ = nullptr;
};

struct CommandRun {
  int status = 0;
  std::string output;
  std::string error_output;
};

// Runs `orbela-server account <args…> --data <data_dir>` on the store of the services on `data_dir`, with `input`
// as its standard input.
inline CommandRun account_command(const std::filesystem::path& data_dir, const std::vector<std::string>& args,
                                  const std::string& input) {
  TempDir dir;
  std::vector<std::string> all = {server_binary(), "account"};
  all.insert(all.end(), args.begin(), args.end());
  all.insert(all.end(), {"--data", data_dir.string()});
  std::vector<std::string> envs;
  for (char** e = environ; *e; ++e) {
    if (std::strncmp(*e, "ORBELA_", 7) != 0) envs.emplace_back(*e);
  }
  for (const auto& [k, v] : store_env(data_dir)) envs.push_back(k + "=" + v);
  std::vector<char*> argv, envp;
  for (auto& a : all) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : envs) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::ofstream(dir.path() / "in") << input;
  const auto in = dir.path() / "in", out = dir.path() / "out", err = dir.path() / "err";
  pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(::open(in.c_str(), O_RDONLY), 0);
    ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    ::dup2(::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  auto slurp = [](const std::filesystem::path& f) {
    std::stringstream ss;
    ss << std::ifstream(f).rdbuf();
    return ss.str();
  };
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(out), slurp(err)};
}

}  // namespace orbela::apitest::account
