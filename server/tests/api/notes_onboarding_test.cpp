// Onboarding against the real binary: one request creates the whole first setup, or nothing at all.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/api/notes_support.hpp"

namespace orbela::apitest {
namespace {

// Wednesday 4 March 2026: the current week starts on Monday 2 March.
const std::string kWeek = "/api/weeks/2026-03-02/tasks";

// Each call parses a fresh copy, so a test can alter its body without touching another's. Home has
// no task, so the three roles give two tasks; the habit and the weekly review add one each. `days`
// is a weekday mask with Monday as 1, which makes 64 Sunday.
json::value setup() {
  return json::parse(R"({
    "profile": {"gender": 1, "birthYear": 1990, "locale": "en"},
    "roles": [
      {"name": "Work", "iconName": "briefcase", "color": "#bfdbfe", "task": "Finish the report"},
      {"name": "Home", "iconName": "house", "color": "#fed7aa"},
      {"name": "Me", "iconName": "user", "color": "#ddd6fe", "task": "Go for a run"}
    ],
    "tags": [],
    "habits": [{"text": "Read", "timesPerWeek": 5}],
    "dreams": ["See the northern lights"],
    "weeklyReview": {"text": "Review the week", "days": 64, "timeOfDay": "18:00"}
  })");
}

// Gives the first match, or null when there is none. The pointer points into `tasks`, so that
// array must outlive it. The `is_string` check comes first because `as_string` throws on any other
// kind of value.
const json::value* task_named(const json::array& tasks, std::string_view text) {
  auto it = std::find_if(tasks.begin(), tasks.end(), [&](const json::value& t) { return t.at("text").is_string() && t.at("text").as_string() == text; });
  return it == tasks.end() ? nullptr : &*it;
}

TEST(Onboarding, CreatesTheFirstSetupAndMarksTheAccount) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  // `session()` stays the answer to the registration and is not updated later, so the mark can
  // only be seen afterwards through a refresh or `/api/me`.
  EXPECT_TRUE(ann.session().at("onboardedAt").is_null());

  auto done = ann.expect(ann.post("/api/onboarding", setup()), 200);
  EXPECT_FALSE(str(done, "onboardedAt").empty());

  auto roles = ann.expect(ann.get("/api/roles"), 200).as_array();
  // Stops here on a wrong count, as the lines below index up to `roles[2]`. They also rely on the
  // roles being listed in the order they were sent.
  ASSERT_EQ(roles.size(), 3u);
  EXPECT_EQ(str(roles[0], "name"), "Work");
  EXPECT_EQ(str(roles[0], "iconName"), "briefcase");
  EXPECT_EQ(str(roles[2], "name"), "Me");
  const std::string work = str(roles[0], "id");
  const std::string me = str(roles[2], "id");

  auto tasks = ann.expect(ann.get(kWeek), 200).as_array();
  const auto* report = task_named(tasks, "Finish the report");
  ASSERT_NE(report, nullptr) << json::serialize(tasks);
  EXPECT_EQ(report->at("roleIds"), json::array{work});
  // The date comes from the `X-Client-Date` header that `User` sends with each call, 2026-03-04 by
  // default; only the day is compared.
  EXPECT_TRUE(str(*report, "createdAt").starts_with("2026-03-04")) << "created on the user's today";
  const auto* run = task_named(tasks, "Go for a run");
  ASSERT_NE(run, nullptr);
  EXPECT_EQ(run->at("roleIds"), json::array{me});
  const auto* read = task_named(tasks, "Read");
  ASSERT_NE(read, nullptr);
  // Only the lowest bit marks a tracker, so it is masked out and other flags may be set. The
  // habit's 5 times per week becomes the target count.
  EXPECT_EQ(read->at("flags").to_number<std::int64_t>() & 1, 1) << "a habit is a tracker";
  EXPECT_EQ(read->at("targetCount"), json::value(5));
  const auto* review = task_named(tasks, "Review the week");
  ASSERT_NE(review, nullptr);
  const auto& rules = review->at("bindingRepeats").as_array();
  ASSERT_EQ(rules.size(), 1u);
  EXPECT_EQ(rules[0].at("kind"), json::value(0));
  EXPECT_EQ(rules[0].at("days"), json::value(64));
  EXPECT_EQ(rules[0].at("timeOfDay"), json::value("18:00"));

  auto ambitions = ann.expect(ann.get("/api/ambitions"), 200).as_array();
  ASSERT_EQ(ambitions.size(), 1u);
  EXPECT_EQ(str(ambitions[0], "title"), "See the northern lights");
  EXPECT_EQ(ambitions[0].at("stage"), json::value(0)) << "a dream";

  // The next session carries the mark, and so does /me.
  auto refreshed = ann.client().refresh(str(ann.session(), "refreshToken"));
  ASSERT_EQ(refreshed.status, 200) << refreshed.body;
  // Compared with the answer to the onboarding request itself, so the very same moment must be
  // stored, not just some value.
  EXPECT_EQ(refreshed.json().at("onboardedAt"), done.at("onboardedAt"));
  EXPECT_EQ(ann.expect(ann.get("/api/me"), 200).at("onboardedAt"), done.at("onboardedAt"));
}

TEST(Onboarding, AFailingRequestLeavesNothingBehind) {
  ServerProcess server;
  User ann(server, "ann@example.com");

  // Each request is wrong only in its last part, after roles, habits and dreams that would have been created.
  struct Case {
    const char* path;
    json::value value;
    std::string field;
  };
  // `field` is how the error text must begin. In `dreams` the first entry is valid and 7 is not a
  // string, hence index 1. Eight times a week is one more than the week has days, and 2027 lies
  // after the client's year, 2026.
  const Case cases[] = {
      {"weeklyReview.timeOfDay", "25:00", "weeklyReview.timeOfDay"},
      {"weeklyReview.days", 0, "weeklyReview.days"},
      {"dreams", json::array{"fine", 7}, "dreams[1]"},
      {"habits", json::parse(R"([{"text": "Read", "timesPerWeek": 8}])"), "habits[0].timesPerWeek"},
      {"profile.locale", "de", "profile.locale"},
      {"profile.birthYear", 2027, "profile.birthYear"},
  };
  for (const auto& c : cases) {
    auto body = setup();
    std::string path = c.path;
    // A path with a dot replaces one member of a nested object: "weeklyReview.days" becomes
    // `body["weeklyReview"]["days"]`. One without a dot replaces the whole top-level value. Only
    // the first dot splits, so deeper paths would not work.
    if (auto dot = path.find('.'); dot != std::string::npos) {
      body.as_object()[path.substr(0, dot)].as_object()[path.substr(dot + 1)] = c.value;
    } else {
      body.as_object()[path] = c.value;
    }
    // Posted without `expect`, which throws on an unexpected status; this way one failing case
    // does not keep the others from running.
    auto res = ann.post("/api/onboarding", body);
    EXPECT_EQ(res.status, 400) << c.path;
    EXPECT_TRUE(res.error().starts_with(c.field)) << res.error();
  }

  // Checked once after all the cases, so a leftover from any of them shows here, though not which
  // one caused it.
  EXPECT_EQ(ann.expect(ann.get("/api/roles"), 200).as_array().size(), 0u);
  EXPECT_EQ(ann.expect(ann.get(kWeek), 200).as_array().size(), 0u);
  EXPECT_EQ(ann.expect(ann.get("/api/ambitions"), 200).as_array().size(), 0u);
  EXPECT_TRUE(ann.expect(ann.get("/api/me"), 200).at("onboardedAt").is_null());
  auto refreshed = ann.client().refresh(str(ann.session(), "refreshToken"));
  ASSERT_EQ(refreshed.status, 200);
  EXPECT_TRUE(refreshed.json().at("onboardedAt").is_null());

  // The same setup, corrected, then goes through whole.
  ann.expect(ann.post("/api/onboarding", setup()), 200);
  EXPECT_EQ(ann.expect(ann.get("/api/roles"), 200).as_array().size(), 3u);
}

TEST(Onboarding, ReusesRolesTheUserAlreadyHas) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  // Lower case on purpose: the setup sends "Work", so the match has to ignore case.
  auto work = ann.expect(ann.post("/api/roles", {{"name", "work"}}), 201);

  auto body = setup();
  // A fourth entry that repeats the setup's own "Me" with other capitals and outer spaces, so
  // names must also be matched within one request.
  body.as_object()["roles"].as_array().push_back(json::parse(R"({"name": " ME ", "iconName": "user", "color": "#fff"})"));
  auto done = ann.expect(ann.post("/api/onboarding", body), 200);
  // The second and third ids are taken from the answer itself, so this checks only that the first
  // is the existing role and that there are exactly three ids for four entries sent.
  EXPECT_EQ(done.at("roleIds"), (json::array{str(work, "id"), done.at("roleIds").at(1), done.at("roleIds").at(2)}));

  auto roles = ann.expect(ann.get("/api/roles"), 200).as_array();
  ASSERT_EQ(roles.size(), 3u) << "work kept, home and me created once";
  auto tasks = ann.expect(ann.get(kWeek), 200).as_array();
  const auto* report = task_named(tasks, "Finish the report");
  ASSERT_NE(report, nullptr);
  // The task sent with "Work" must hang on the role that was there before, not on a second one.
  EXPECT_EQ(report->at("roleIds"), json::array{str(work, "id")});
}

}  // namespace
}  // namespace orbela::apitest
