// The role lists by tab, links of tasks to roles, projects and tags, and the reminder tasks of dates, through the
// real service.
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "tests/api/tasks_support.hpp"

namespace orbela::apitest::tasks {
namespace {

// Builds roles, projects, tasks and dates over HTTP, then compares the lists the service returns
// by id, closed count and placement. The small functions at the top make request bodies, and
// goal_ids() fetches a list together with its closed count. Each user object has its own "today",
// which the tests move forward so that closing days and reminders come due without waiting. Within
// a test the steps build on each other: an expected count depends on every change made before it,
// so a step cannot be moved or dropped alone.
json::object role(const std::string& name) {
  return {{"name", name}, {"iconName", "star"}, {"color", "#3b82f6"}, {"description", nullptr},
          {"projects", json::array{}}};
}

// Makes a project in a single role, started before the days the tests use and not completed, so
// that isPaused is the only state that varies.
json::object project(const std::string& name, const std::string& role_id, bool paused) {
  return {{"name", name},       {"description", nullptr}, {"roleIds", json::array{json::value(role_id)}},
          {"isPaused", paused}, {"startedAt", "2026-01-01"}, {"completedAt", nullptr}};
}

// Links a task to one role both ways, as its only linked role and as its primary one. Other fields
// in `extra` are kept, but a roleIds or lifeRoleId passed there is overwritten.
json::object in_role(const std::string& role_id, json::object extra = {}) {
  extra["roleIds"] = json::array{json::value(role_id)};
  extra["lifeRoleId"] = role_id;
  return extra;
}

// The closed count comes from the same answer as the ids, so the two belong to one state of the
// list. Pass no pointer when only the ids matter.
std::vector<std::string> goal_ids(const User& u, const std::string& path, int* closed_count = nullptr) {
  auto list = u.ok(u.get(path));
  if (closed_count) *closed_count = static_cast<int>(list.at("closedCount").as_int64());
  return ids_of(list.at("goals"));
}

// Creates one task for each situation a tab has to tell apart, then asks for every tab. Today is
// Wednesday 4 March 2026, in the week that starts on Monday 2 March.
TEST(TaskLists, EachTabHoldsWhatItPromises) {
  ServerProcess server;
  auto u = sign_up(server, "ann", "2026-03-04");
  const auto work = u.create("/roles", role("Work"));
  const auto home = u.create("/roles", role("Home"));
  const auto paused_project = u.create("/projects", project("On hold", work, true));
  const auto active_project = u.create("/projects", project("Running", work, false));
  const std::string week = "2026-03-02";

  const auto plain = u.create_task(week, "Plain", in_role(work));
  // One binding lies well before today and one after it, so the plan can be checked for keeping
  // both.
  u.add_binding(plain, {{"date", "2026-02-20"}, {"time", nullptr}, {"durationMinutes", 0}});
  u.add_binding(plain, {{"date", "2026-03-10"}, {"time", "10:00"}, {"durationMinutes", 30}});
  const auto closed = u.create_task(week, "Closed", in_role(work));
  u.update_task(closed, {{"closedAt", "2026-03-03"}});
  // A closing day still ahead leaves the task open: 6 March is after today, while the 3 March of
  // the task above has passed.
  const auto closing_later = u.create_task(week, "Closed from Friday", in_role(work));
  u.update_task(closing_later, {{"closedAt", "2026-03-06"}});
  // A postponed task counts as paused only until its start day. 20 March is still ahead, so this
  // one is in the paused tab; the next one started on 3 March and is not.
  const auto waiting = u.create_task(week, "Postponed", in_role(work));
  u.update_task(waiting, {{"flags", 4}, {"startAt", "2026-03-20"}});
  const auto waited = u.create_task(week, "Postponed until yesterday", in_role(work));
  u.update_task(waited, {{"flags", 4}, {"startAt", "2026-03-03"}});
  // Nothing on the task itself is paused; it lands in the paused tab through its project.
  const auto on_hold = u.create_task(week, "In a paused project", in_role(work, {{"projectId", paused_project}}));
  const auto running = u.create_task(week, "In a running project", in_role(work, {{"projectId", active_project}}));
  const auto tracker = u.create_task(week, "Tracker", in_role(work));
  u.update_task(tracker, {{"flags", 1}, {"targetCount", 3}});
  // 24 February falls in the week before and 3 March in the current one, so the tracker tab must
  // show only the second.
  u.add_binding(tracker, {{"date", "2026-02-24"}, {"time", nullptr}, {"durationMinutes", 0}, {"completed", true}});
  u.add_binding(tracker, {{"date", "2026-03-03"}, {"time", nullptr}, {"durationMinutes", 0}, {"completed", true}});
  const auto daily = u.create_task(week, "Daily", in_role(work));
  u.add_repeat(daily, {{"kind", 0}, {"days", 127}, {"timeOfDay", "07:00"}, {"durationMinutes", 15}});
  const auto elsewhere = u.create_task(week, "Home task", in_role(home));
  const auto roleless = u.create_task(week, "No role");

  // Paused, postponed and tracker tasks all stay in the plan; of Work's tasks only the closed one
  // is left out.
  const std::vector<std::string> open_in_work =
      sorted({plain, closing_later, waiting, waited, on_hold, running, tracker, daily});
  const std::string w = "/roles/" + work + "/goals";
  struct Case {
    std::string path;
    std::vector<std::string> expected;
  };
  // The first three paths must give the same list: open tasks are the default, and the plan tab
  // holds the same ones. The paths without a role id span all roles and also include the task that
  // has none.
  const std::vector<Case> cases = {
      {w + "?closed=false", open_in_work},
      {w, open_in_work},
      {w + "?tab=plan", open_in_work},
      {w + "?closed=true", {closed}},
      {w + "?tab=paused", sorted({waiting, on_hold})},
      {w + "?tab=regular", {tracker}},
      {"/roles/" + home + "/goals?tab=plan", {elsewhere}},
      {"/roles/goals?tab=plan", sorted({plain, closing_later, waiting, waited, on_hold, running, tracker, daily,
                                        elsewhere, roleless})},
      {"/roles/goals?closed=true", {closed}},
  };
  for (const auto& c : cases) {
    // Starts at -1, a value no list can report, so that a count never filled in is not taken for
    // zero.
    int closed_count = -1;
    EXPECT_EQ(goal_ids(u, c.path, &closed_count), sorted(c.expected)) << c.path;
    // The count does not depend on the tab: every list that covers Work reports its one closed
    // task, even where the list shows open ones, and Home reports none.
    EXPECT_EQ(closed_count, c.path.starts_with("/roles/" + home) ? 0 : 1) << c.path;
  }

  // The plan carries every real binding and the rule's occurrences from 7 days back (here: from the rule's
  // first day) to 30 days ahead; the tracker tab only this week's bindings.
  auto plan = u.ok(u.get(w + "?tab=plan")).at("goals");
  EXPECT_EQ(placements(*find_task(plan, plain)), (std::vector<std::string>{"2026-02-20", "2026-03-10 10:00"}));
  auto occurrences = placements(*find_task(plan, daily));
  // Both ends are included: 4 March to 3 April is today plus 30 days, 31 in all. Seven days back
  // would be 25 February, but the rule does not reach back before 4 March.
  ASSERT_EQ(occurrences.size(), 31u);
  EXPECT_EQ(occurrences.front(), "~2026-03-04 07:00");
  EXPECT_EQ(occurrences.back(), "~2026-04-03 07:00");
  // Ten days later the rule is old enough for the full window: 14 March less 7 days is 7 March,
  // and plus 30 days is 13 April.
  u.today = "2026-03-14";
  occurrences = placements(*find_task(u.ok(u.get(w + "?tab=plan")).at("goals"), daily));
  EXPECT_EQ(occurrences.front(), "~2026-03-07 07:00");
  EXPECT_EQ(occurrences.back(), "~2026-04-13 07:00");
  // The date has to go back before the tracker tab is read, since that tab shows the current week:
  // on 14 March the binding of 3 March would lie outside it.
  u.today = "2026-03-04";
  auto regular = u.ok(u.get(w + "?tab=regular")).at("goals");
  EXPECT_EQ(placements(*find_task(regular, tracker)), std::vector<std::string>{"2026-03-03"});

  // Another user's role, or no role at all, is not found.
  auto bob = sign_up(server, "bob", "2026-03-04");
  EXPECT_EQ(bob.get(w + "?tab=plan").status, 404);
  EXPECT_EQ(u.get("/roles/999/goals?tab=plan").status, 404);
  // An id that is not a number gets the same 404 as an unknown one.
  EXPECT_EQ(u.get("/roles/work/goals?tab=plan").status, 404);
}

// The count of closed tasks over all roles is kept as tasks change rather than counted from the history; after
// every kind of change it must still equal the closed list.
TEST(TaskLists, ClosedCountMatchesTheClosedListThroughEveryChange) {
  ServerProcess server;
  auto u = sign_up(server, "ann", "2026-03-04");
  auto other = sign_up(server, "bob", "2026-03-04");
  const std::string week = "2026-03-02";
  const auto role_id = u.create("/roles", role("Garden"));
  const auto a = u.create_task(week, "Closed yesterday");
  const auto b = u.create_task(week, "Closing on Friday");
  const auto c = u.create_task(week, "In the garden", in_role(role_id));
  // Bob's closed task is there to show up as one too many if the count ever took in another user's
  // tasks.
  other.update_task(other.create_task(week, "Bob's"), {{"closedAt", "2026-03-03"}});

  bool role_live = true;
  // Compares the reported count both with the number given and with the length of the closed list,
  // so the two cannot drift together unnoticed. While the role is live, its own count is compared
  // with its own closed list too.
  auto check = [&](const char* step, int expected) {
    int count = -1;
    goal_ids(u, "/roles/goals?tab=plan", &count);
    EXPECT_EQ(count, expected) << step;
    EXPECT_EQ(goal_ids(u, "/roles/goals?closed=true").size(), static_cast<std::size_t>(expected)) << step;
    // A role in the trash answers 404 for its lists, so there is nothing left to compare.
    if (!role_live) return;
    const std::string r = "/roles/" + role_id + "/goals";
    goal_ids(u, r + "?tab=plan", &count);
    EXPECT_EQ(static_cast<std::size_t>(count), goal_ids(u, r + "?closed=true").size()) << step << " (role)";
  };
  check("nothing closed; another user's closed task does not count", 0);
  u.update_task(a, {{"closedAt", "2026-03-03"}});
  u.update_task(b, {{"closedAt", "2026-03-06"}});
  check("one closed, one closing later", 1);
  // No task is written here. The second one becomes closed only because the date reaches its
  // closing day, so a count updated on writes alone would stay at 1.
  u.today = "2026-03-06";
  check("the later one's day has come", 2);
  u.update_task(a, {{"closedAt", nullptr}});
  check("reopened", 1);
  ASSERT_EQ(u.del("/weeks/goals/" + b).status, 204);
  check("a closed task in the trash", 0);
  // Any status from 200 to 299 divides to 2, so the exact success code is left open.
  ASSERT_EQ(u.post("/trash/task/" + b + "/restore", json::object{}).status / 100, 2);
  check("restored", 1);
  u.update_task(c, {{"closedAt", "2026-03-05"}});
  check("the role's task closed", 2);
  ASSERT_EQ(u.del("/roles/" + role_id).status, 204);
  role_live = false;
  check("its role, and with it the task, in the trash", 1);
  // The task left the count when its role was deleted. Purging must not subtract it again, so the
  // closed task outside the role keeps the count at 1.
  ASSERT_EQ(u.del("/trash/role/" + role_id).status, 204);
  check("purged", 1);
  ASSERT_EQ(u.del("/weeks/goals/" + b).status, 204);
  ASSERT_EQ(u.del("/trash").status, 204);
  check("trash emptied", 0);
}

// A closed task counts for every live role it is linked to; its primary role counts it without a
// link only when no linked role is live. Each check compares every live role with its closed list,
// and Work with a fixed number as well.
TEST(TaskLists, ARolesClosedCountFollowsItsLinksAndThePrimaryRoleOfTasksWithoutALiveOne) {
  ServerProcess server;
  auto u = sign_up(server, "ann", "2026-03-04");
  const std::string week = "2026-03-02";
  const auto work = u.create("/roles", role("Work"));
  const auto home = u.create("/roles", role("Home"));
  const auto side = u.create("/roles", role("Side"));
  auto links = [](std::vector<std::string> ids, const std::string& primary) {
    json::array roles;
    for (auto& id : ids) roles.emplace_back(id);
    return json::object{{"roleIds", roles}, {"lifeRoleId", primary}};
  };
  const auto mine = u.create_task(week, "Work's own", in_role(work));
  // Work is only the primary role here. As long as Home or Side is live the task is theirs, so
  // Work starts with two closed tasks, not three.
  const auto lent = u.create_task(week, "Home and Side, primary Work", links({home, side}, work));
  const auto shared = u.create_task(week, "Work and Side", links({work, side}, work));
  const auto open = u.create_task(week, "Still open", in_role(work));
  for (const auto& t : {mine, lent, shared}) u.update_task(t, {{"closedAt", "2026-03-03"}});

  // Roles now in the trash, whose lists cannot be asked for. Keep it in step with each delete and
  // restore, or check() will request a missing list.
  std::set<std::string> trashed;
  auto check = [&](const char* step, int work_count) {
    for (const auto& r : {work, home, side}) {
      if (trashed.count(r)) continue;
      const std::string path = "/roles/" + r + "/goals";
      int count = -1;
      goal_ids(u, path + "?tab=plan", &count);
      EXPECT_EQ(static_cast<std::size_t>(count), goal_ids(u, path + "?closed=true").size()) << step << " role " << r;
      if (r == work) EXPECT_EQ(count, work_count) << step;
    }
  };
  check("linked and primary-only tasks", 2);
  // The task lent to Home and Side still has Side, so it does not fall back to Work and Work's
  // count stays at 2.
  ASSERT_EQ(u.del("/roles/" + home).status, 204);
  trashed.insert(home);
  check("Home in the trash", 2);
  ASSERT_EQ(u.post("/trash/role/" + home + "/restore", json::object{}).status / 100, 2);
  trashed.erase(home);
  check("Home back", 2);
  // Both the link and the primary role move to Side, which leaves Work with its own task only: 2
  // becomes 1.
  u.update_task(shared, links({side}, side));
  check("a task moved to Side alone", 1);
  // With no linked roles left, the primary role takes the task over, so Work goes from 1 to 2.
  u.update_task(lent, links({}, work));
  check("links dropped: the primary role holds it", 2);
  // Work already holds two closed tasks; this one joins them on 6 March, which is why the count is
  // 3 once the date moves.
  u.update_task(open, {{"closedAt", "2026-03-06"}});
  check("closing after today", 2);
  u.today = "2026-03-06";
  check("its day has come", 3);
  ASSERT_EQ(u.del("/weeks/goals/" + mine).status, 204);
  check("a task in the trash", 2);
  ASSERT_EQ(u.post("/trash/task/" + mine + "/restore", json::object{}).status / 100, 2);
  check("restored", 3);
  // Side takes along the task that was moved to it alone. Work's three tasks no longer have any
  // tie to Side, so its count is unchanged.
  ASSERT_EQ(u.del("/roles/" + side).status, 204);
  trashed.insert(side);
  ASSERT_EQ(u.del("/trash").status, 204);
  check("Side purged", 3);
}

TEST(TaskLists, LinksAreTheUsersLiveRecordsAndSurviveATrashRoundTrip) {
  ServerProcess server;
  auto ann = sign_up(server, "ann", "2026-03-04");
  auto bob = sign_up(server, "bob", "2026-03-04");
  const auto work = ann.create("/roles", role("Work"));
  const auto home = ann.create("/roles", role("Home"));
  const auto urgent = ann.create("/tags", {{"name", "urgent"}, {"kind", 0}});
  const auto anna = ann.create("/tags", {{"name", "Anna"}, {"kind", 1}});
  const auto bobs_role = bob.create("/roles", role("Bob's"));
  const auto bobs_project = bob.create("/projects", project("Bob's", bobs_role, false));
  const auto bobs_tag = bob.create("/tags", {{"name", "bob"}, {"kind", 0}});

  struct Case {
    const char* what;
    json::object body;
    const char* field;
  };
  // The expected field names the exact element at fault: in the first case Work at index 0 is fine
  // and Bob's role at index 1 is not.
  const std::vector<Case> refused = {
      {"another user's role", {{"text", "x"}, {"roleIds", json::array{json::value(work), json::value(bobs_role)}}},
       "roleIds[1]"},
      {"another user's primary role",
       {{"text", "x"}, {"roleIds", json::array{json::value(work)}}, {"lifeRoleId", bobs_role}}, "lifeRoleId"},
      {"a primary role sent alone, which also stands for the roles", {{"text", "x"}, {"lifeRoleId", bobs_role}},
       "roleIds[0]"},
      {"another user's project", {{"text", "x"}, {"projectId", bobs_project}}, "projectId"},
      {"no such role", {{"text", "x"}, {"roleIds", json::array{"12345"}}}, "roleIds[0]"},
  };
  for (const auto& c : refused) {
    auto res = ann.post("/weeks/2026-03-02/goals", c.body);
    EXPECT_EQ(res.status, 400) << c.what;
    // Compares the start of the message up to and including the colon. For "projectId" that is 10
    // characters, "projectId:", so a longer field name that merely begins the same does not pass.
    EXPECT_EQ(res.error().substr(0, std::string(c.field).size() + 1), std::string(c.field) + ":") << res.error();
  }
  const auto task = ann.create_task("2026-03-02", "Both roles",
                                    {{"roleIds", json::array{json::value(work), json::value(home)}}, {"lifeRoleId", work}});
  auto tagged = ann.put("/weeks/goals/" + task, json::object{{"tagIds", json::array{json::value(bobs_tag)}}});
  EXPECT_EQ(tagged.status, 400);
  EXPECT_NE(tagged.error().find("tagIds[0]"), std::string::npos);
  // Anna is sent first although "urgent" was created first; the answer has to list them as sent.
  auto t = ann.update_task(task, {{"tagIds", json::array{json::value(anna), json::value(urgent)}}});
  EXPECT_EQ(t.at("tagIds"), (json::array{json::value(anna), json::value(urgent)}));
  EXPECT_EQ(t.at("roleIds"), (json::array{json::value(work), json::value(home)}));

  // With Home and the tag "urgent" in the trash the task shows without them; written back as shown, it keeps
  // the links, so both come back with their restore.
  ASSERT_EQ(ann.del("/roles/" + home).status, 204);
  ASSERT_EQ(ann.del("/tags/" + urgent).status, 204);
  t = ann.update_task(task, {{"text", "Edited while they were away"}});
  EXPECT_EQ(t.at("roleIds"), (json::array{json::value(work)}));
  EXPECT_EQ(t.at("tagIds"), (json::array{json::value(anna)}));
  EXPECT_TRUE(ann.get("/roles/" + home + "/goals").status == 404);
  ASSERT_EQ(ann.post("/trash/role/" + home + "/restore", json::object{}).status / 100, 2);
  ASSERT_EQ(ann.post("/trash/tag/" + urgent + "/restore", json::object{}).status / 100, 2);
  auto plan = ann.ok(ann.get("/roles/" + home + "/goals?tab=plan")).at("goals");
  // find_task gives a pointer that is null when the task is absent, so this must stop the test
  // before the lines below dereference it.
  ASSERT_NE(find_task(plan, task), nullptr);
  EXPECT_EQ(find_task(plan, task)->at("text").as_string(), "Edited while they were away");
  // The restored links return to their old places, Home after Work and "urgent" after Anna, and
  // not merely to the set.
  EXPECT_EQ(find_task(plan, task)->at("roleIds"), (json::array{json::value(work), json::value(home)}));
  EXPECT_EQ(find_task(plan, task)->at("tagIds"), (json::array{json::value(anna), json::value(urgent)}));
}

// The tasks named `text` among the user's open and closed tasks.
int count_tasks(const User& u, const std::string& text) {
  // A task is either open or closed, so asking for both lists counts it once. One in the trash is
  // in neither and counts as zero.
  int n = 0;
  for (const char* q : {"/roles/goals?closed=false", "/roles/goals?closed=true"}) {
    const auto list = u.ok(u.get(q));
    for (const auto& t : list.at("goals").as_array()) n += t.at("text").as_string() == text;
  }
  return n;
}

// A null id marks a new reminder. leadDays counts back from the date, and an empty text stands for
// the date's title.
json::object reminder(int lead_days, const std::string& text, int priority) {
  return {{"id", nullptr}, {"leadDays", lead_days}, {"text", text}, {"priority", priority}, {"sortOrder", 0}};
}

// Only month and day set when the date comes round each year; the year 1960 has no part in when
// reminders fall due.
json::object date(const std::string& title, int month, int day, const std::string& role_id, json::array reminders) {
  return {{"title", title}, {"month", month},      {"day", day},          {"year", 1960},
          {"kind", 0},      {"note", nullptr},     {"sortOrder", 0},      {"lifeRoleId", role_id},
          {"tasks", std::move(reminders)},          {"hiddenYears", json::array{}}};
}

TEST(TaskLists, ReminderTasksOfDatesAreCreatedOnceHoweverOftenListsAreFetched) {
  ServerProcess server;
  auto u = sign_up(server, "ann", "2026-03-04");
  const auto family = u.create("/roles", role("Family"));
  // Counting back from 14 March, the 14-day reminder fell due on 28 February and must exist on 4
  // March, while the 3-day one waits until 11 March.
  u.create("/anniversaries", date("Mum", 3, 14, family, {reminder(14, "Buy flowers", 2), reminder(3, "", 0)}));
  // Its reminder fell due on 24 February, so only the hidden year can keep the task from
  // appearing. The year is hidden before any list is fetched, because a fetch may create the tasks
  // that are due.
  const auto hidden = u.create("/anniversaries", date("Old friend", 3, 10, family, {reminder(14, "Call", 0)}));
  ASSERT_EQ(u.put("/anniversaries/" + hidden + "/hidden/2026", json::object{}).status / 100, 2);

  // Many lists fetched at once, as a client opening the app does.
  std::vector<std::thread> fetches;
  for (const char* path : {"/weeks/2026-03-02/tasks", "/weeks/2026-03-02/calendar", "/roles/goals?tab=plan",
                           "/roles/goals?closed=false", "/anniversaries", "/weeks/2026-03-02/tasks"}) {
    // The path is captured by value because the loop variable changes while the threads run. The
    // user is shared by reference and outlives them, since all are joined before the test goes on.
    fetches.emplace_back([&u, path] { EXPECT_EQ(u.get(path).status, 200) << path; });
  }
  for (auto& f : fetches) f.join();
  // Fetches again one after the other: creation has to happen once across repeated requests as
  // well as simultaneous ones.
  for (int i = 0; i < 2; ++i) u.ok(u.get("/weeks/2026-03-02/tasks"));

  EXPECT_EQ(count_tasks(u, "Buy flowers"), 1);
  EXPECT_EQ(count_tasks(u, "Mum"), 0) << "the 3-days reminder is not due yet";
  EXPECT_EQ(count_tasks(u, "Call"), 0) << "a hidden year gets no reminder tasks";
  auto week = u.ok(u.get("/weeks/2026-03-02/tasks"));
  // Stays empty if the loop does not find the task, which the assertion after the loop turns into
  // a clear failure before the id is used in a delete.
  std::string created;
  for (const auto& t : week.as_array()) {
    if (t.at("text").as_string() != "Buy flowers") continue;
    created = std::string(t.at("id").as_string());
    // The deadline is the date itself, not the day on which the reminder fell due.
    EXPECT_EQ(t.at("deadlineAt").as_string(), "2026-03-14");
    EXPECT_EQ(t.at("priority").as_int64(), 2);
    EXPECT_EQ(t.at("roleIds"), (json::array{json::value(family)}));
    // The first ten characters are the day, which must be the user's today and not the day on the
    // machine running the test.
    EXPECT_EQ(t.at("createdAt").as_string().subview().substr(0, 10), "2026-03-04");
  }
  ASSERT_FALSE(created.empty()) << "the reminder task is in this week's list";

  // Deleted, it does not come back; a reminder that falls due later is created on its day, once, with the
  // date's title for its empty text.
  EXPECT_EQ(u.del("/weeks/goals/" + created).status, 204);
  u.today = "2026-03-11";
  for (int i = 0; i < 3; ++i) u.ok(u.get("/roles/goals?tab=plan"));
  // The flowers reminder is still past its due day, yet having been created once it must not be
  // created again after the delete.
  EXPECT_EQ(count_tasks(u, "Buy flowers"), 0);
  EXPECT_EQ(count_tasks(u, "Mum"), 1);
  // After the day itself nothing more is created for that year.
  u.today = "2026-03-15";
  // count_tasks fetches lists itself, so this also gives the service a chance to create a second
  // task on the day after the date.
  EXPECT_EQ(count_tasks(u, "Mum"), 1);
}

}  // namespace
}  // namespace orbela::apitest::tasks
