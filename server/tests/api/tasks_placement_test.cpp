// Placing a task without a length: half an hour at a time of day, nothing for the whole day.
#include <gtest/gtest.h>

#include "tests/api/tasks_support.hpp"

namespace orbela::apitest::tasks {
namespace {

TEST(TaskPlacement, WithoutALengthTakesHalfAnHourAtATimeAndNoneAllDay) {
  ServerProcess server;
  auto u = sign_up(server, "ann", "2026-03-02");
  const auto task = u.create_task("2026-03-02", "Dentist");
  const struct {
    json::object binding;
    std::int64_t minutes;
  } cases[] = {
      {{{"date", "2026-03-03"}, {"time", "10:00"}}, 30},
      {{{"date", "2026-03-04"}, {"time", "10:00"}, {"durationMinutes", nullptr}}, 30},
      {{{"date", "2026-03-05"}}, 0},
      {{{"date", "2026-03-05"}, {"time", ""}}, 0},
      {{{"date", "2026-03-06"}, {"time", "08:00"}, {"durationMinutes", 0}}, 0},
  };
  for (const auto& c : cases) {
    auto res = u.post("/weeks/goals/" + task + "/bindings", c.binding);
    ASSERT_EQ(res.status, 201) << res.body;
    EXPECT_EQ(res.json().at("durationMinutes").as_int64(), c.minutes) << json::serialize(c.binding);
  }
}

}  // namespace
}  // namespace orbela::apitest::tasks
