/*
 * Exercises the rules for deleted records without a store: kind names, display titles, what a
 * deleted role or project takes with it, and name clashes on restore. Records are Linked values
 * built by linked(), and the live names are a set reached through a callback. Expected id lists
 * are compared element by element, so the cascades must also keep the order of their input.
 */
#include "domain/trash.hpp"

#include <gtest/gtest.h>

#include <set>

#include "domain/names.hpp"

namespace orbela::domain {
namespace {

using Ids = std::vector<std::string>;

TEST(DomainTrash, KindsReadAndWrite) {
  for (const char* name : {"task", "note", "project", "role", "tag", "ambition", "anniversary"}) {
    const auto kind = parseTrashKind(name);
    // Stops the test on failure, because the next line dereferences the result.
    ASSERT_TRUE(kind) << name;
    EXPECT_EQ(trashKindName(*kind), name);
  }
  // Parsing is exact: a capital letter, a plural or an empty string gives no kind.
  for (const char* bad : {"Task", "goal", "", "roles", "binding"}) EXPECT_FALSE(parseTrashKind(bad)) << bad;
  EXPECT_TRUE(hasUniqueName(TrashKind::Role));
  EXPECT_TRUE(hasUniqueName(TrashKind::Tag));
  EXPECT_FALSE(hasUniqueName(TrashKind::Note));
}

TEST(DomainTrash, TitlesForDisplay) {
  struct Case {
    TrashKind kind;
    std::string text;
    std::string title;
  };
  // A note's title is its first line with text, less its Markdown markers. "12. numbered" loses
  // its number because a dot and a space follow it; "2026 plans" has no dot and stays whole. Blank
  // text gives an empty title.
  const Case cases[] = {
      {TrashKind::Role, "  Работа ", "Работа"},
      {TrashKind::Task, "Call mum", "Call mum"},
      {TrashKind::Note, "\n\n# Ideas for May\nsecond line", "Ideas for May"},
      {TrashKind::Note, "- [ ] buy milk", "buy milk"},
      {TrashKind::Note, "> - quoted item", "quoted item"},
      {TrashKind::Note, "12. numbered", "numbered"},
      {TrashKind::Note, "2026 plans", "2026 plans"},
      {TrashKind::Note, "   \n  ", ""},
      {TrashKind::Anniversary, "", ""},
      {TrashKind::Note, std::string(300, 'a'), std::string(kMaxTrashTitle, 'a')},
  };
  for (const auto& c : cases) EXPECT_EQ(trashTitle(c.kind, c.text), c.title) << c.text;
  // Cut on whole characters.
  std::string cyrillic;
  // The letter takes two bytes in UTF-8, so 300 of them make 600 bytes. A result of kMaxTrashTitle
  // * 2 bytes shows that the limit counts characters; a limit in bytes would give half that size.
  for (int i = 0; i < 300; ++i) cyrillic += "я";
  EXPECT_EQ(trashTitle(TrashKind::Task, cyrillic).size(), kMaxTrashTitle * 2);
}

// A null project or life role leaves that link unset. The checks are needed because a string must
// not be built from a null pointer.
Linked linked(const char* id, Ids roles, const char* project = nullptr, const char* lifeRole = nullptr) {
  Linked l{id, std::move(roles), std::nullopt, std::nullopt};
  if (project) l.projectId = project;
  if (lifeRole) l.lifeRoleId = lifeRole;
  return l;
}

TEST(DomainTrash, DeletingARoleTakesWhatServesOnlyIt) {
  // Only p-work has "work" as its sole role: p-shared still serves home, and p-none has no role to
  // lose.
  const std::vector<Linked> projects = {linked("p-work", {"work"}), linked("p-shared", {"work", "home"}),
                                        linked("p-home", {"home"}), linked("p-none", {})};
  const std::vector<Linked> tasks = {
      linked("t-work", {"work"}),
      linked("t-life-role", {}, nullptr, "work"),            // roleIds empty: its lifeRoleId counts
      linked("t-shared", {"work", "home"}),                  // stays: it also serves home
      linked("t-in-work-project", {"home"}, "p-work"),       // goes with its project
      linked("t-in-shared-project", {"work"}, "p-shared"),   // serves only work
      linked("t-home", {"home"}),
      linked("t-none", {}),
  };
  const std::vector<Linked> ambitions = {linked("a-work", {}, nullptr, "work"), linked("a-home", {}, nullptr, "home")};
  // Both notes carry the life role "work", but they differ in having a project, which is what
  // decides below.
  const std::vector<Linked> notes = {linked("n-work-project", {}, "p-work", "work"), linked("n-work", {}, nullptr, "work")};
  const Cascade c = cascadeOfRole("work", tasks, projects, ambitions, notes);
  EXPECT_EQ(c.projectIds, Ids{"p-work"});
  // The projects that go must be known before the tasks are judged: t-in-work-project serves home,
  // yet leaves because p-work does. The extra parentheses keep the macro from splitting the braced
  // list at its commas.
  EXPECT_EQ(c.taskIds, (Ids{"t-work", "t-life-role", "t-in-work-project", "t-in-shared-project"}));
  EXPECT_EQ(c.ambitionIds, Ids{"a-work"});
  // A note follows its project, not its life role, so n-work stays.
  EXPECT_EQ(c.noteIds, Ids{"n-work-project"});
}

TEST(DomainTrash, DeletingAProjectTakesItsTasksAndNotes) {
  const std::vector<Linked> tasks = {linked("t1", {"r"}, "p1"), linked("t2", {"r"}, "p2"), linked("t3", {})};
  const std::vector<Linked> notes = {linked("n1", {}, "p1"), linked("n2", {})};
  const Cascade c = cascadeOfProject("p1", tasks, notes);
  EXPECT_EQ(c.taskIds, Ids{"t1"});
  EXPECT_EQ(c.noteIds, Ids{"n1"});
  // The cascade lists what goes along with the project, not p1 itself.
  EXPECT_TRUE(c.projectIds.empty());
}

TEST(DomainTrash, RestoreConflictsOnNamesTakenMeanwhile) {
  // Live now: a role "РАБОТА", a project "Garden" and a tag "city".
  const std::set<std::pair<TrashKind, std::string>> live = {{TrashKind::Role, nameKey("РАБОТА")},
                                                            {TrashKind::Project, nameKey("Garden")},
                                                            {TrashKind::Tag, nameKey("city")}};
  const auto taken = [&](TrashKind k, std::string_view key) { return live.count({k, std::string(key)}) > 0; };

  // Both spellings must give one key for this clash to appear, so nameKey has to fold case beyond
  // ASCII. The task has no unique name and carries an empty key.
  const std::vector<RestoredRecord> role = {{TrashKind::Role, "r1", nameKey("Работа")},
                                            {TrashKind::Task, "t1", ""}};
  const auto conflict = restoreConflict(role, taken);
  ASSERT_TRUE(conflict);
  EXPECT_EQ(conflict->id, "r1");

  // A project brought back with its role conflicts too.
  const std::vector<RestoredRecord> withProject = {{TrashKind::Role, "r2", nameKey("Home")},
                                                   {TrashKind::Project, "p1", nameKey("GARDEN")}};
  // "Home" is free, so the search passes r2 and reports the second record.
  EXPECT_EQ(restoreConflict(withProject, taken)->id, "p1");
  // Names are unique per kind: a project may share a tag's name.
  const std::vector<RestoredRecord> otherKind = {{TrashKind::Project, "p2", nameKey("City")}};
  // The key is taken under Tag, and the lookup pairs it with Project, so it finds nothing.
  EXPECT_FALSE(restoreConflict(otherKind, taken));

  const std::vector<RestoredRecord> tag = {{TrashKind::Tag, "g1", nameKey("CITY")}};
  EXPECT_EQ(restoreConflict(tag, taken)->id, "g1");
  // Kinds without unique names never conflict.
  const std::vector<RestoredRecord> note = {{TrashKind::Note, "n1", nameKey("city")}};
  EXPECT_FALSE(restoreConflict(note, taken));
}

}  // namespace
}  // namespace orbela::domain
