// One note per client id when the same create reaches several service nodes at once.
#include <latch>
#include <thread>
#include <vector>

#include "store/postgres/pg_db.hpp"
#include "store/sql/notes.hpp"
#include "store/postgres/pg_tasks_test_db.hpp"

namespace orbela::store {
namespace {

using PostgresNoteRepository = pg_test::FreshDatabase;

TEST_F(PostgresNoteRepository, TheSameNoteIdCreatedOnSeveralNodesAtOnceStoresOneNote) {
  constexpr int kNodes = 6;
  const std::string id = "6f1c2a3e-7a0b-4c1d-9e2f-0123456789ab";
  NoteWrite note;
  note.text = "Call the plumber";
  std::vector<std::unique_ptr<pg::Pool>> pools;
  std::vector<std::unique_ptr<PgDb>> dbs;
  std::vector<std::unique_ptr<NoteRepository>> nodes;
  for (int i = 0; i < kNodes; ++i) {
    pools.push_back(node());
    dbs.push_back(std::make_unique<PgDb>(*pools.back()));
    nodes.push_back(sql::make_note_repository(*dbs.back()));
  }
  std::vector<Result<NoteCreated>> answers(kNodes, std::unexpected(StoreError::internal("not run")));
  std::latch start(kNodes);
  std::vector<std::thread> threads;
  for (int i = 0; i < kNodes; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      answers[i] = nodes[i]->create_note(user_, id, note, "2026-03-02T09:00:00Z");
    });
  }
  for (auto& t : threads) t.join();

  int created = 0;
  for (const auto& a : answers) {
    ASSERT_TRUE(a) << a.error().message;
    EXPECT_EQ(a->note.id, id);
    EXPECT_EQ(a->note.text, "Call the plumber");
    EXPECT_EQ(a->note.created_at, answers[0]->note.created_at);
    created += a->created ? 1 : 0;
  }
  EXPECT_EQ(created, 1);
  EXPECT_EQ(count("SELECT count(*) FROM notes WHERE user_id = $1"), 1);
}

}  // namespace
}  // namespace orbela::store
