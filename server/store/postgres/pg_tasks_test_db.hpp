// A fresh PostgreSQL database for the repositories' unit tests: created on the server of
// ORBELA_TEST_POSTGRES_URL (tests skip without it), migrated, with one account, and dropped afterwards.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

#include "store/postgres/pg.hpp"

namespace orbela::store::pg_test {

// `url` with its database name replaced.
inline std::string with_database(const std::string& url, const std::string& name) {
  const auto scheme = url.find("://");
  const auto slash = url.find('/', scheme == std::string::npos ? 0 : scheme + 3);
  const auto query = url.find('?', slash == std::string::npos ? 0 : slash);
  const std::string base = slash == std::string::npos ? url.substr(0, query) : url.substr(0, slash);
  return base + "/" + name + (query == std::string::npos ? "" : url.substr(query));
}

class FreshDatabase : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* server = std::getenv("ORBELA_TEST_POSTGRES_URL");
    if (!server || !*server) GTEST_SKIP() << "ORBELA_TEST_POSTGRES_URL is not set";
    static std::atomic<int> counter{0};
    admin_url_ = server;
    name_ = "orbela_repo_" + std::to_string(::getpid()) + "_" + std::to_string(counter++);
    {
      pqxx::connection admin(admin_url_);
      pqxx::nontransaction(admin).exec0("CREATE DATABASE " + name_);  // a name made here, never outside text
    }
    url_ = with_database(admin_url_, name_);
    pool_ = std::make_unique<pg::Pool>(url_, 4);
    auto migrated = pg::migrate(*pool_, pg::embedded_migrations());
    ASSERT_TRUE(migrated) << migrated.error();
    auto account = pg::write(*pool_, [](pg::Tx& tx) -> Result<std::int64_t> {
      return tx.exec("INSERT INTO accounts (username, username_key, created_at) "
                     "VALUES ('ada', 'ada', '2026-03-02T09:00:00Z') RETURNING id")[0][0]
          .as<std::int64_t>();
    });
    ASSERT_TRUE(account);
    user_ = *account;
  }

  void TearDown() override {
    if (name_.empty()) return;
    pool_.reset();
    try {
      pqxx::connection admin(admin_url_);
      pqxx::nontransaction(admin).exec0("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (const std::exception&) {
      // A database left behind goes with the throwaway server.
    }
  }

  // A pool of its own on the same database: another service node.
  std::unique_ptr<pg::Pool> node() const { return std::make_unique<pg::Pool>(url_, 2); }

  // One number out of the database.
  std::int64_t count(const std::string& sql) {
    auto n = pg::read(*pool_, [&](pg::Tx& tx) -> Result<std::int64_t> {
      return tx.exec(sql, user_)[0][0].as<std::int64_t>();
    });
    EXPECT_TRUE(n);
    return n.value_or(-1);
  }

  std::string admin_url_, name_, url_;
  std::unique_ptr<pg::Pool> pool_;
  std::int64_t user_ = 0;
};

}  // namespace orbela::store::pg_test
