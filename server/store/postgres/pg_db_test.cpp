// Running repository bodies on PostgreSQL: what commits, what rolls back, how failures answer, and id lists.
#include "store/postgres/pg_db.hpp"
#include "store/postgres/pg_tasks_test_db.hpp"

namespace orbela::store {
namespace {

using PostgresDbRun = pg_test::FreshDatabase;

TEST_F(PostgresDbRun, AWriteCommitsWithTheDataVersionAndAnErrorRollsBackUnlessKept) {
  PgDb db(*pool_);
  const auto tag = [&](const std::string& name, bool fail, bool keep) {
    return db.write(user_, [&](sql::Tx& tx) -> Result<std::int64_t> {
      const auto id = tx.exec("INSERT INTO tags (user_id, name, name_key, kind, created_at, updated_at) "
                              "VALUES ($1, $2, $2, 0, $3, $3) RETURNING id",
                              user_, name, "2026-03-02T09:00:00Z")[0]
                          .int64(0);
      if (keep) tx.commit_on_error();
      if (fail) return std::unexpected(StoreError::not_found());
      return id;
    });
  };
  const std::int64_t version = count("SELECT data_version FROM accounts WHERE id = $1");

  ASSERT_TRUE(tag("a", false, false));
  EXPECT_EQ(tag("b", true, false).error().kind, StoreError::Kind::not_found);
  EXPECT_EQ(count("SELECT count(*) FROM tags WHERE user_id = $1"), 1);
  EXPECT_EQ(count("SELECT data_version FROM accounts WHERE id = $1"), version + 1);

  EXPECT_EQ(tag("c", true, true).error().kind, StoreError::Kind::not_found);
  EXPECT_EQ(count("SELECT count(*) FROM tags WHERE user_id = $1"), 2);
  EXPECT_EQ(count("SELECT data_version FROM accounts WHERE id = $1"), version + 2);

  auto taken = tag("a", false, false);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().kind, StoreError::Kind::conflict);
  EXPECT_EQ(taken.error().message.find("duplicate"), std::string::npos);
}

TEST_F(PostgresDbRun, IdListsMatchAsArraysAndRowsReadLikeSqlites) {
  PgDb db(*pool_);
  auto read = db.read([&](sql::Tx& tx) -> Result<std::string> {
    std::string out;
    for (const auto& row : tx.exec("SELECT v, v * 1.5, v > 1, NULL::text FROM unnest($1::bigint[]) AS v ORDER BY v",
                                   sql::IdList{{3, 1}})) {
      out += row.id(0) + ":" + row.text(1) + ":" + (row.truth(2) ? "t" : "f") + (row.is_null(3) ? ":null " : " ");
    }
    return out;
  });
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, "1:1.5:f:null 3:4.5:t:null ");
}

}  // namespace
}  // namespace orbela::store
