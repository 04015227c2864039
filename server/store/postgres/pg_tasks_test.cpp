// One reminder task per reminder and year when the lists that create them are read on several nodes at once.
#include <latch>
#include <thread>
#include <vector>

#include "store/postgres/pg_db.hpp"
#include "store/sql/notes.hpp"
#include "store/sql/tasks.hpp"
#include "store/postgres/pg_tasks_test_db.hpp"

namespace orbela::store {
namespace {

using PostgresTaskRepository = pg_test::FreshDatabase;

TEST_F(PostgresTaskRepository, RemindersDueOnSeveralNodesAtOnceCreateEachTaskOnce) {
  domain::Anniversary date;
  date.title = "Grandma";
  date.month = 3;
  date.day = 10;
  domain::ReminderTask week_before, day_before;
  week_before.leadDays = 7;
  week_before.text = "Buy a present";
  day_before.leadDays = 1;
  day_before.text = "Call her";
  date.tasks = {week_before, day_before};
  PgDb db(*pool_);
  ASSERT_TRUE(sql::make_note_repository(db)->create_anniversary(user_, date, "2026-03-01T09:00:00Z"));

  constexpr int kNodes = 6;
  std::vector<std::unique_ptr<pg::Pool>> pools;
  std::vector<std::unique_ptr<PgDb>> dbs;
  std::vector<std::unique_ptr<TaskRepository>> nodes;
  for (int i = 0; i < kNodes; ++i) {
    pools.push_back(node());
    dbs.push_back(std::make_unique<PgDb>(*pools.back()));
    nodes.push_back(sql::make_task_repository(*dbs.back()));
  }
  std::latch start(kNodes);
  std::vector<std::thread> threads;
  std::vector<Result<void>> answers(kNodes);
  for (int i = 0; i < kNodes; ++i) {
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      answers[i] = nodes[i]->ensure_reminder_tasks(user_, "2026-03-09", 1773046800);  // both reminders are due
    });
  }
  for (auto& t : threads) t.join();
  for (const auto& a : answers) EXPECT_TRUE(a) << a.error().message;
  EXPECT_EQ(count("SELECT count(*) FROM tasks WHERE user_id = $1"), 2);

  // Asked again later, nothing new: each (reminder, year) had its task.
  ASSERT_TRUE(nodes[0]->ensure_reminder_tasks(user_, "2026-03-10", 1773133200));
  EXPECT_EQ(count("SELECT count(*) FROM tasks WHERE user_id = $1"), 2);
  EXPECT_EQ(count("SELECT count(*) FROM reminder_runs WHERE user_id = $1 AND task_id IS NOT NULL"), 2);
}

}  // namespace
}  // namespace orbela::store
