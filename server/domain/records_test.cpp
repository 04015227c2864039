/*
 * Pins the checks and small rules of planning records by their return values alone, with no store
 * behind them. A good input must give the normalized value to store, and a bad one an error whose
 * field name is compared, never its message text. Several tests take one valid input and spoil it
 * step by step, so a field is put back to a good value before the next one is broken.
 */
#include "domain/records.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace orbela::domain {
namespace {

TEST(DomainRecords, RoleDefaultsAndChecks) {
  auto role = validateRole({"  Семья ", "", "", std::string("  ")});
  ASSERT_TRUE(role);
  EXPECT_EQ(role->name.text, "Семья");
  // The key is lower-cased beyond ASCII: folding only A to Z would leave the capital Cyrillic
  // letter in place and fail here.
  EXPECT_EQ(role->name.key, "семья");
  EXPECT_EQ(role->iconName, "star");
  EXPECT_EQ(role->color, "#cbd5e1");
  EXPECT_EQ(role->description, std::nullopt);
  EXPECT_EQ(validateRole({"", "star", "#fff", std::nullopt}).error().field, "name");
  EXPECT_EQ(validateRole({"x", std::string(101, 'a'), "#fff", std::nullopt}).error().field, "iconName");
}

TEST(DomainRecords, ProjectChecks) {
  ProjectFields p{" Garden ", std::nullopt, {"r1", "r1", "r2"}, true, "2026-03-02", std::nullopt};
  auto ok = validateProject(p);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->name.text, "Garden");
  EXPECT_EQ(ok->roleIds, (std::vector<std::string>{"r1", "r2"}));
  EXPECT_TRUE(ok->isPaused);
  // 30 February has the form of a date key but is no real day, so the check has to consult the
  // calendar as well as the pattern.
  p.startedAt = "2026-02-30";
  EXPECT_EQ(validateProject(p).error().field, "startedAt");
  // The good start comes back first; with both dates bad, the error could name startedAt and hide
  // the check of completedAt.
  p.startedAt = "2026-03-02";
  p.completedAt = "today";
  EXPECT_EQ(validateProject(p).error().field, "completedAt");
}

TEST(DomainRecords, NewProjectsGoLast) {
  EXPECT_EQ(nextSortOrder({}), 0);
  // The largest position, 5.5, is neither last nor whole, so using the last element or the count
  // of 4 would fail. The expected 6 lies above it.
  const double orders[] = {2, 0, 5.5, 1};
  EXPECT_EQ(nextSortOrder(orders), 6);
}

TEST(DomainRecords, ReorderGivesTheNamedProjectsTheirSlotsInTheNewOrder) {
  const std::vector<std::pair<std::string, double>> current = {{"a", 0}, {"b", 1}, {"c", 2}, {"d", 3}};
  const std::vector<std::string> ids = {"d", "b", "a"};
  auto r = reorderProjects(ids, current);
  ASSERT_TRUE(r);
  // a, b, d held 0, 1, 3; c keeps 2.
  EXPECT_EQ(*r, (std::vector<std::pair<std::string, double>>{{"d", 0}, {"b", 1}, {"a", 3}}));

  // Handing out the held positions as they are would give both projects 0 and lose the new order,
  // so a tie has to be spread: b gets 0 and a gets 1.
  const std::vector<std::pair<std::string, double>> ties = {{"a", 0}, {"b", 0}};
  const std::vector<std::string> swapped = {"b", "a"};
  EXPECT_EQ(*reorderProjects(swapped, ties), (std::vector<std::pair<std::string, double>>{{"b", 0}, {"a", 1}}));

  // The first "a" is fine; the error points at index 1, where the id comes again. An id absent
  // from the current list is reported by its index in the same way.
  const std::vector<std::string> twice = {"a", "a"};
  EXPECT_EQ(reorderProjects(twice, current).error().field, "ids[1]");
  const std::vector<std::string> foreign = {"a", "zz"};
  EXPECT_EQ(reorderProjects(foreign, current).error().field, "ids[1]");
}

TEST(DomainRecords, TagKinds) {
  EXPECT_EQ(validateTag("Anna", std::nullopt)->kind, 0);
  EXPECT_EQ(validateTag("Anna", 1)->kind, 1);
  EXPECT_EQ(validateTag("Anna", 3).error().field, "kind");
  EXPECT_EQ(validateTag(" ", 0).error().field, "name");
}

TEST(DomainRecords, AmbitionCompletedAtFollowsTheStage) {
  const std::string now = "2026-03-04T10:00:00Z";
  const std::optional<std::string> earlier = "2026-01-01T08:00:00Z";
  struct Case {
    int from;
    std::optional<std::string> was;
    int to;
    std::optional<std::string> expected;
  };
  // Completed and Released count as one closed state: going from one to the other keeps the
  // earlier time, and only entering from Dream or Active takes now.
  const Case cases[] = {
      {kStageActive, std::nullopt, kStageCompleted, now},    // completed now
      {kStageActive, std::nullopt, kStageReleased, now},     // let go
      {kStageCompleted, earlier, kStageCompleted, earlier},  // another edit keeps the date
      {kStageCompleted, earlier, kStageReleased, earlier},
      {kStageCompleted, earlier, kStageActive, std::nullopt},  // reopened
      {kStageReleased, earlier, kStageDream, std::nullopt},
      {kStageDream, std::nullopt, kStageActive, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ambitionCompletedAt(c.from, c.was, c.to, now), c.expected) << c.from << "->" << c.to;
  }
}

TEST(DomainRecords, AmbitionChecks) {
  AmbitionFields a;
  a.title = "  ";
  a.stage = kStageDream;
  // A lone line break counts as blank, so the plan is expected as null and not as an empty string.
  a.plan = "\n";
  auto ok = validateAmbition(a);
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->title, "");  // a dream may have an empty title
  EXPECT_EQ(ok->plan, std::nullopt);
  a.stage = 4;
  EXPECT_EQ(validateAmbition(a).error().field, "stage");
  // The stage is valid again, which leaves the deadline as the one bad field: April has 30 days.
  a.stage = kStageActive;
  a.deadline = "2026-04-31";
  EXPECT_EQ(validateAmbition(a).error().field, "deadline");
}

TEST(DomainRecords, NotesAndReviews) {
  EXPECT_EQ(*requireNoteId("0F8FAD5B-D9CB-469F-A165-70867728950E"), "0f8fad5b-d9cb-469f-a165-70867728950e");
  EXPECT_EQ(requireNoteId("note-1").error().field, "id");
  NoteFields n{"", std::nullopt, std::nullopt, 0, {"t1", "t1"}};
  auto ok = validateNote(n);
  ASSERT_TRUE(ok);  // an empty note is allowed
  EXPECT_EQ(ok->tagIds, std::vector<std::string>{"t1"});
  // NaN compares false with every number, so it has no place in a sort order and must be refused.
  n.sortOrder = std::nan("");
  EXPECT_EQ(validateNote(n).error().field, "sortOrder");
  EXPECT_TRUE(validateReviewText(""));
  EXPECT_EQ(validateReviewText(std::string(100'001, 'a')).error().field, "text");
}

TEST(DomainRecords, KeyNamesAndFeedbackLimits) {
  EXPECT_EQ(*validateApiKeyName("  Codex "), "Codex");
  EXPECT_TRUE(validateApiKeyName(std::string(80, 'k')));
  EXPECT_EQ(validateApiKeyName(std::string(81, 'k')).error().field, "name");
  EXPECT_EQ(validateApiKeyName("   ").error().field, "name");

  // Two-byte letters tell a limit on characters from one on bytes: a byte count would refuse this
  // text at half its allowed length.
  std::string cyrillic;
  for (int i = 0; i < 2000; ++i) cyrillic += "щ";
  EXPECT_TRUE(validateFeedback(cyrillic));  // 2000 characters, 4000 bytes
  EXPECT_EQ(validateFeedback(cyrillic + "щ").error().field, "message");
  EXPECT_EQ(validateFeedback("").error().field, "message");
}

}  // namespace
}  // namespace orbela::domain
