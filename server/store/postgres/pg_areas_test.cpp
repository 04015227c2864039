// Names of live roles stay unique when the same name is written on several nodes at once, and the losers get the
// same answer as on one node (the account's row lock orders the writes, so the check sees the winner's role).
#include <latch>
#include <thread>
#include <vector>

#include "store/postgres/pg_db.hpp"
#include "store/sql/areas.hpp"
#include "store/postgres/pg_tasks_test_db.hpp"

namespace orbela::store {
namespace {

using PostgresAreaRepository = pg_test::FreshDatabase;

TEST_F(PostgresAreaRepository, TheSameRoleNameCreatedOnSeveralNodesAtOnceIsTakenOnce) {
  constexpr int kNodes = 6;
  std::vector<std::unique_ptr<pg::Pool>> pools;
  std::vector<std::unique_ptr<PgDb>> dbs;
  std::vector<std::unique_ptr<AreaRepository>> nodes;
  for (int i = 0; i < kNodes; ++i) {
    pools.push_back(node());
    dbs.push_back(std::make_unique<PgDb>(*pools.back()));
    nodes.push_back(sql::make_area_repository(*dbs.back()));
  }
  const std::int64_t version = count("SELECT data_version FROM accounts WHERE id = $1");
  domain::CheckedRole role{{"Family", "family"}, "star", "#cbd5e1", std::nullopt};
  std::vector<Result<Role>> answers(kNodes, std::unexpected(StoreError::internal("not run")));
  std::latch start(kNodes);
  std::vector<std::thread> threads;
  for (int i = 0; i < kNodes; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      answers[i] = nodes[i]->create_role(user_, role, "2026-03-02", "2026-03-02T09:00:00Z");
    });
  }
  for (auto& t : threads) t.join();

  int created = 0;
  for (const auto& a : answers) {
    if (a) {
      ++created;
    } else {
      EXPECT_EQ(a.error().kind, StoreError::Kind::conflict);
      EXPECT_EQ(a.error().message, "Another role already has this name.");
    }
  }
  EXPECT_EQ(created, 1);
  EXPECT_EQ(count("SELECT count(*) FROM roles WHERE user_id = $1"), 1);
  // Every write advanced the data version once, the refused ones not at all.
  EXPECT_EQ(count("SELECT data_version FROM accounts WHERE id = $1"), version + 1);
}

}  // namespace
}  // namespace orbela::store
