/*
 * Runs planOnboarding on one sample request and on changed copies of it, with a fixed day and
 * lambdas that answer for the user's live roles and tags. request() builds a fresh value on each
 * call, so a test may alter its copy without touching the others. The tests check what gets
 * planned, how repeated and taken names are handled, and which field an error names.
 */
#include "domain/onboarding.hpp"

#include <gtest/gtest.h>

#include "domain/repeat.hpp"

namespace orbela::domain {
namespace {

// Dereferences the result without a check, so the key must be a valid date.
Date d(const char* key) { return *parseDateKey(key); }

// Fixed so that the current week runs from 2026-03-02 to 2026-03-08 and the latest birth year
// allowed is 2026.
const Date kToday = d("2026-03-04");  // a Wednesday

// Has a role with a task, one without and one with a blank task, plus a blank habit and a blank
// dream; the blank ones pass validation but yield no task or dream.
OnboardingRequest request() {
  OnboardingRequest r;
  r.profile = {1, 1990, "ru"};
  r.roles = {{"Работа", "briefcase", "#bfdbfe", "Закончить отчёт"},
             {"Дом", "house", "#fed7aa", std::nullopt},
             {"Я", "user", "#ddd6fe", "  "}};
  r.habits = {{"Бег", 3}, {"   ", 5}};
  r.dreams = {"Увидеть Байкал", " "};
  r.weeklyReview = OnboardingRequest::WeeklyReview{"Обзор недели", kSundayBit, "18:00"};
  return r;
}

// Nothing is taken: every role and tag key counts as free.
const auto kNoRoles = [](std::string_view) -> std::optional<std::string> { return std::nullopt; };
const auto kNoTags = [](std::string_view) { return false; };

TEST(DomainOnboarding, PlansEveryRecordOfTheRequest) {
  auto plan = planOnboarding(request(), kToday, 10 * 3600, kNoRoles, kNoTags);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->profile.gender, 1);
  EXPECT_EQ(plan->profile.birthYear, 1990);
  EXPECT_EQ(plan->profile.locale, "ru");

  ASSERT_EQ(plan->roles.size(), 3u);
  EXPECT_EQ(plan->roles[0].name.text, "Работа");
  EXPECT_EQ(plan->roles[2].iconName, "user");
  EXPECT_EQ(plan->dreams, std::vector<std::string>{"Увидеть Байкал"});

  // One role task (blank ones left out), one tracker, the review task.
  ASSERT_EQ(plan->tasks.size(), 3u);
  // Tasks come in the order planned, roles, then habits, then the review, which fixes the indexes
  // used below.
  const auto& roleTask = plan->tasks[0];
  EXPECT_EQ(roleTask.roleIndex, 0u);
  EXPECT_EQ(roleTask.task.text, "Закончить отчёт");
  EXPECT_EQ(createdOn(roleTask.task), kToday);  // in the user's current week
  EXPECT_EQ(roleTask.task.startAt, "2026-03-04");

  const auto& tracker = plan->tasks[1].task;
  EXPECT_FALSE(plan->tasks[1].roleIndex);
  EXPECT_TRUE(isTracker(tracker));
  EXPECT_EQ(tracker.targetCount, 3);

  const auto& review = plan->tasks[2].task;
  EXPECT_EQ(review.text, "Обзор недели");
  ASSERT_EQ(review.repeats.size(), 1u);
  EXPECT_EQ(review.repeats[0].kind, RepeatKind::Weekly);
  EXPECT_EQ(review.repeats[0].days, kSundayBit);
  // The time is kept as minutes after midnight, so 18:00 is 1080.
  EXPECT_EQ(review.repeats[0].timeOfDay, 18 * 60);
  // Its first occurrence is this week's Sunday at 18:00.
  Task withId = review;
  // The plan leaves the rule's id unset, so a copy gets one before its occurrences are worked out.
  withId.repeats[0].id = "rv";
  const auto week = virtualBindings(withId, mondayOf(kToday), sundayOf(kToday));
  ASSERT_EQ(week.size(), 1u);
  EXPECT_EQ(week[0].date, d("2026-03-08"));
  EXPECT_EQ(week[0].time, 18 * 60);
}

TEST(DomainOnboarding, SameNamedRolesBecomeOneAndExistingRolesAreReused) {
  OnboardingRequest r = request();
  r.roles = {{"Work", "briefcase", "#bfdbfe", "Report"},
             {"  WORK ", "star", "#cbd5e1", "Slides"},  // a custom role named like a suggestion
             {"Città", "house", "", "Spesa"}};
  // The callback receives a key, so the name it is compared with must go through nameKey too.
  const auto existing = [](std::string_view key) -> std::optional<std::string> {
    return key == nameKey("CITTÀ") ? std::optional<std::string>("role-7") : std::nullopt;
  };
  auto plan = planOnboarding(r, kToday, 0, existing, kNoTags);
  ASSERT_TRUE(plan);
  // Three roles are sent and two planned: "  WORK " joins "Work", while "Città" stays in the plan
  // with its existing id so that its task has a role to point to.
  ASSERT_EQ(plan->roles.size(), 2u);
  EXPECT_EQ(plan->roles[0].name.text, "Work");
  EXPECT_EQ(plan->roles[0].iconName, "briefcase");
  EXPECT_FALSE(plan->roles[0].existingId);
  EXPECT_EQ(plan->roles[1].existingId, "role-7");
  EXPECT_EQ(plan->roles[1].color, "#cbd5e1");  // a missing colour gets the default
  ASSERT_GE(plan->tasks.size(), 3u);
  EXPECT_EQ(plan->tasks[0].roleIndex, 0u);
  EXPECT_EQ(plan->tasks[1].roleIndex, 0u);
  EXPECT_EQ(plan->tasks[1].task.text, "Slides");
  EXPECT_EQ(plan->tasks[2].roleIndex, 1u);
}

TEST(DomainOnboarding, TagsSkipRepeatedAndTakenNames) {
  OnboardingRequest r = request();
  r.tags = {"Anna", "ANNA", "Milano"};
  const auto taken = [](std::string_view key) { return key == nameKey("milano"); };
  auto plan = planOnboarding(r, kToday, 0, kNoRoles, taken);
  ASSERT_TRUE(plan);
  // ANNA repeats the key of Anna and Milano is taken, which leaves one tag in its first spelling.
  ASSERT_EQ(plan->tags.size(), 1u);
  EXPECT_EQ(plan->tags[0].text, "Anna");
}

TEST(DomainOnboarding, WeeklyReviewMayBeAbsent) {
  OnboardingRequest r = request();
  r.weeklyReview.reset();
  auto plan = planOnboarding(r, kToday, 0, kNoRoles, kNoTags);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->tasks.size(), 2u);
  // Days and time must stay valid here, since they are checked even when the text is blank.
  r.weeklyReview = OnboardingRequest::WeeklyReview{"  ", kSundayBit, "18:00"};
  EXPECT_EQ(planOnboarding(r, kToday, 0, kNoRoles, kNoTags)->tasks.size(), 2u);
}

TEST(DomainOnboarding, EachBadFieldIsNamed) {
  struct Case {
    const char* field;
    void (*spoil)(OnboardingRequest&);
  };
  // Each case breaks one field of a request that otherwise passes, so the error can be traced to
  // it. Limits are probed one step outside: gender 3, years 1899 and 2027, 501 characters, 51
  // roles, 8 or 0 times a week. habits[1] has blank text, yet its count is still checked.
  const Case cases[] = {
      {"profile.gender", [](OnboardingRequest& r) { r.profile.gender = 3; }},
      {"profile.birthYear", [](OnboardingRequest& r) { r.profile.birthYear = 1899; }},
      {"profile.birthYear", [](OnboardingRequest& r) { r.profile.birthYear = 2027; }},
      {"profile.locale", [](OnboardingRequest& r) { r.profile.locale = "de"; }},
      {"roles[1].name", [](OnboardingRequest& r) { r.roles[1].name = " "; }},
      {"roles[0].task", [](OnboardingRequest& r) { r.roles[0].task = std::string(501, 'x'); }},
      {"roles", [](OnboardingRequest& r) { r.roles.resize(51, r.roles[0]); }},
      {"habits[0].timesPerWeek", [](OnboardingRequest& r) { r.habits[0].timesPerWeek = 8; }},
      {"habits[1].timesPerWeek", [](OnboardingRequest& r) { r.habits[1].timesPerWeek = 0; }},
      {"dreams[1]", [](OnboardingRequest& r) { r.dreams[1] = std::string(501, 'x'); }},
      {"tags[0]", [](OnboardingRequest& r) { r.tags = {""}; }},
      {"weeklyReview.days", [](OnboardingRequest& r) { r.weeklyReview->days = 0; }},
      {"weeklyReview.timeOfDay", [](OnboardingRequest& r) { r.weeklyReview->timeOfDay = "6pm"; }},
  };
  for (const auto& c : cases) {
    OnboardingRequest r = request();
    c.spoil(r);
    auto plan = planOnboarding(r, kToday, 0, kNoRoles, kNoTags);
    ASSERT_FALSE(plan) << c.field;
    EXPECT_EQ(plan.error().field, c.field);
  }
}

}  // namespace
}  // namespace orbela::domain
