// Running repository bodies on SQLite: what commits, what rolls back, and how failures answer.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include <unistd.h>

#include "store/sqlite/sqlite_db.hpp"

namespace orbela::store {
namespace {

// Gives each test its own database file with two small tables and one account, id 1, at data
// version 0.
class SqliteDbRun : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random number and the process id keep test processes running at once out of each other's
    // directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("orbela-sqldb-" + std::to_string(std::random_device{}()) + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir_);
    database_ = std::make_unique<Database>((dir_ / "test.db").string());
    database_->connection().exec(
        "CREATE TABLE accounts (id INTEGER PRIMARY KEY, data_version INTEGER NOT NULL DEFAULT 0);"
        "CREATE TABLE items (id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE, weight REAL);"
        "INSERT INTO accounts (id) VALUES (1);");
    db_ = std::make_unique<SqliteDb>(*database_);
  }
  // db_ refers to *database_, so it goes first; the database is closed before its directory is
  // removed.
  void TearDown() override {
    db_.reset();
    database_.reset();
    std::filesystem::remove_all(dir_);
  }
  // Expects a query whose first row starts with an integer. The Result is dereferenced unchecked,
  // so use it only for queries that must succeed.
  std::int64_t scalar(const std::string& sql) {
    return *db_->read_one([&](sql::Tx& tx) -> Result<std::int64_t> { return tx.exec(sql)[0].int64(0); });
  }
  // Writes one item for account 1. With fail the body returns an error after the insert, and with
  // keep as well it asks for the writes to be committed all the same.
  Result<std::int64_t> insert(const std::string& name, bool fail, bool keep = false) {
    return db_->write(1, [&](sql::Tx& tx) -> Result<std::int64_t> {
      auto id = tx.exec("INSERT INTO items (name, weight) VALUES ($1, $2::real) RETURNING id", name, 1.5)[0].int64(0);
      if (keep) tx.commit_on_error();
      if (fail) return std::unexpected(StoreError::not_found());
      return id;
    });
  }

  std::filesystem::path dir_;
  std::unique_ptr<Database> database_;
  std::unique_ptr<SqliteDb> db_;
};

// "a" commits: one item, version 1. "b" fails and leaves both as they were. "c" fails but is kept:
// two items, version 2.
TEST_F(SqliteDbRun, AWriteCommitsWithTheDataVersionAndAnErrorRollsBackUnlessKept) {
  ASSERT_TRUE(insert("a", false));
  EXPECT_EQ(scalar("SELECT data_version FROM accounts WHERE id = 1"), 1);

  EXPECT_EQ(insert("b", true).error().kind, StoreError::Kind::not_found);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM items"), 1);
  EXPECT_EQ(scalar("SELECT data_version FROM accounts WHERE id = 1"), 1);

  EXPECT_FALSE(insert("c", true, true));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM items"), 2);
  EXPECT_EQ(scalar("SELECT data_version FROM accounts WHERE id = 1"), 2);
}

// Compares the version Database holds in memory with what was committed. It goes 0, 1 after "a", 1
// after the rollback, 2 after the kept error, 3 through changes_account and 4 through a plain
// UPDATE.
TEST_F(SqliteDbRun, TheKeptDataVersionFollowsEveryCommitThatAdvancesIt) {
  EXPECT_EQ(database_->data_version(1), 0);  // read once, then kept
  EXPECT_EQ(database_->data_version(2), std::nullopt);

  ASSERT_TRUE(insert("a", false));
  EXPECT_EQ(database_->data_version(1), 1);
  ASSERT_FALSE(insert("b", true));  // rolled back: no change
  EXPECT_EQ(database_->data_version(1), 1);
  ASSERT_FALSE(insert("c", true, true));  // an error that keeps its writes
  EXPECT_EQ(database_->data_version(1), 2);

  // A write that learns its account on the way.
  ASSERT_TRUE(db_->write([&](sql::Tx& tx) -> Result<void> {
    tx.exec("INSERT INTO items (name) VALUES ('d')");
    tx.changes_account(1);
    return {};
  }));
  EXPECT_EQ(database_->data_version(1), 3);
  EXPECT_EQ(scalar("SELECT data_version FROM accounts WHERE id = 1"), 3);

  // A write that advances the version with its own statement, and one that does so and rolls back.
  ASSERT_TRUE(db_->write([&](sql::Tx& tx) -> Result<void> {
    // Neither write nor changes_account names the account here, so the kept version has to follow
    // the UPDATE itself.
    tx.exec("UPDATE accounts SET data_version = data_version + 1 WHERE id = $1", 1);
    return {};
  }));
  EXPECT_EQ(database_->data_version(1), 4);
  ASSERT_FALSE(db_->write([&](sql::Tx& tx) -> Result<void> {
    tx.exec("UPDATE accounts SET data_version = data_version + 1 WHERE id = $1", 1);
    return std::unexpected(StoreError::not_found());
  }));
  // The rolled-back UPDATE had reached 5 inside its transaction; that number must not stay in
  // memory.
  EXPECT_EQ(database_->data_version(1), 4);
}

// The second "a" breaks the UNIQUE rule on name. SQLite's own text would contain that word, so its
// absence shows the message was replaced.
TEST_F(SqliteDbRun, AConstraintIsAConflictAndOtherFailuresAreInternalWithoutTheDatabaseMessage) {
  ASSERT_TRUE(insert("a", false));
  auto again = insert("a", false);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, StoreError::Kind::conflict);
  EXPECT_EQ(again.error().message.find("UNIQUE"), std::string::npos);

  auto broken = db_->read([&](sql::Tx& tx) -> Result<void> {
    // The missing table raises a SqliteError that is no constraint failure, which run maps to
    // internal.
    tx.exec("SELECT nothing FROM nowhere");
    return {};
  });
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().kind, StoreError::Kind::internal);
}

// The inserts into an empty table get ids 1, 2 and 3, so the list {1, 3} picks "a" and "c". The
// IdList is bound as one parameter that json_each unfolds into rows.
TEST_F(SqliteDbRun, IdListsMatchThroughJsonEach) {
  for (const char* name : {"a", "b", "c"}) ASSERT_TRUE(insert(name, false));
  auto names = db_->read([&](sql::Tx& tx) -> Result<std::string> {
    std::string out;
    for (const auto& row : tx.exec("SELECT name FROM items WHERE id IN (SELECT value FROM json_each($1)) ORDER BY id",
                                   sql::IdList{{1, 3}})) {
      out += row.text(0);
    }
    return out;
  });
  EXPECT_EQ(*names, "ac");
}

}  // namespace
}  // namespace orbela::store
