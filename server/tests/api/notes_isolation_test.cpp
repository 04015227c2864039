// One user's records are invisible and untouchable for another: every endpoint that takes a record's id answers
// 404 to a second user who presents the first user's ids, every list leaves them out, and the first user's data
// is the same afterwards.
#include <gtest/gtest.h>

#include <map>

#include "tests/api/notes_support.hpp"

namespace orbela::apitest {
namespace {

const std::string kWeek = "2026-03-02";  // the week of the users' today, Wednesday 4 March 2026
// Every text of the first user's records carries this word; no answer to the second user may contain it.
const std::string kMark = "zebra";

struct Call {
  std::string method;
  std::string path;
  json::value body = json::object{};
};

TEST(Isolation, AnotherUsersIdsAnswerNotFoundEverywhere) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  User bob(server, "bob@example.com");

  // ---- Ann's records of every kind, and one more of each kind in her trash. ----
  auto make = [&](const std::string& target, const json::value& body) {
    return str(ann.expect(ann.post(target, body), 201), "id");
  };
  auto records = [&](const std::string& n) {
    struct Ids {
      std::string role, project, tag, task, binding, repeat, ambition, note, date;
    } ids;
    ids.role = make("/api/roles", {{"name", kMark + " role " + n}});
    ids.project = make("/api/projects", {{"name", kMark + " project " + n},
                                         {"roleIds", json::array{ids.role}},
                                         {"startedAt", kWeek}});
    ids.tag = make("/api/tags", {{"name", kMark + " tag " + n}});
    ids.task = make("/api/weeks/" + kWeek + "/goals", {{"text", kMark + " task " + n}, {"roleIds", json::array{ids.role}}});
    ids.binding = make("/api/weeks/goals/" + ids.task + "/bindings",
                       {{"date", "2026-03-04"}, {"time", "09:00"}, {"durationMinutes", 30}});
    ids.repeat = make("/api/weeks/goals/" + ids.task + "/repeats",
                      {{"kind", 0}, {"days", 1}, {"timeOfDay", "08:00"}, {"durationMinutes", 15}});
    ids.ambition = make("/api/ambitions", {{"title", kMark + " goal " + n}, {"stage", 1}, {"lifeRoleId", ids.role}});
    ids.note = n == "1" ? "7a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d" : "8b2c3d4e-5f60-4b7c-9d8e-0f1a2b3c4d5e";
    make("/api/notes", {{"id", ids.note}, {"text", kMark + " note " + n}, {"lifeRoleId", ids.role},
                        {"projectId", nullptr}, {"tagIds", json::array{ids.tag}}});
    ids.date = make("/api/anniversaries",
                    {{"title", kMark + " date " + n},
                     {"month", 3},
                     {"day", 10},
                     {"lifeRoleId", ids.role},
                     {"tasks", json::array{{{"leadDays", 14}, {"text", kMark + " present " + n}}}}});
    return ids;
  };
  const auto live = records("1");
  const auto gone = records("2");
  ann.expect(ann.put("/api/anniversaries/" + live.date + "/hidden/2027"), 204);
  ann.expect(ann.put("/api/reviews/" + kWeek, {{"text", kMark + " review"}, {"roleRatings", json::array()}}), 200);
  const std::string key = make("/api/tokens", {{"name", kMark + " key"}});
  // Into the trash, one of each kind (each delete on its own, so that each is an item).
  const std::vector<std::pair<std::string, std::string>> trashed = {
      {"note", gone.note}, {"anniversary", gone.date}, {"ambition", gone.ambition}, {"task", gone.task},
      {"tag", gone.tag},   {"project", gone.project},  {"role", gone.role}};
  for (const auto& [kind, id] : trashed) {
    const std::string path = kind == "task"          ? "/api/weeks/goals/" + id
                             : kind == "anniversary" ? "/api/anniversaries/" + id
                             : kind == "ambition"    ? "/api/ambitions/" + id
                                                     : "/api/" + kind + "s/" + id;
    ann.expect(ann.del(path), 204);
  }
  ASSERT_EQ(ann.expect(ann.get("/api/trash"), 200).as_array().size(), trashed.size());

  // What Ann sees before Bob tries anything.
  const std::vector<std::string> lists = {
      "/api/roles",          "/api/projects",   "/api/tags",
      "/api/ambitions",      "/api/reviews",    "/api/reviews/" + kWeek,
      "/api/notes",          "/api/anniversaries", "/api/trash",
      "/api/tokens",         "/api/weeks/" + kWeek + "/calendar",
      "/api/weeks/" + kWeek + "/tasks",          "/api/roles/goals?tab=plan",
      "/api/roles/goals?closed=true",            "/api/roles/" + live.role + "/goals?tab=plan",
      "/api/tags/" + live.tag + "/items",
  };
  std::map<std::string, std::string> before;
  for (const auto& l : lists) {
    auto res = ann.get(l);
    ASSERT_EQ(res.status, 200) << l << ": " << res.body;
    before[l] = res.body;
  }

  // Bob's own task, to reach Ann's bindings and rules through it.
  const std::string bobs_task = str(bob.expect(bob.post("/api/weeks/" + kWeek + "/goals", {{"text", "mine"}}), 201), "id");

  // ---- Every endpoint that takes an id, with Ann's ids, as Bob. ----
  std::vector<Call> calls = {
      {"GET", "/api/roles/" + live.role + "/goals?tab=plan"},
      {"PUT", "/api/roles/" + live.role, {{"name", "mine"}}},
      {"DELETE", "/api/roles/" + live.role},
      {"PUT", "/api/projects/" + live.project, {{"name", "mine"}}},
      {"DELETE", "/api/projects/" + live.project},
      {"GET", "/api/tags/" + live.tag + "/items"},
      {"PUT", "/api/tags/" + live.tag, {{"name", "mine"}}},
      {"DELETE", "/api/tags/" + live.tag},
      {"PUT", "/api/ambitions/" + live.ambition, {{"title", "mine"}, {"stage", 1}}},
      {"DELETE", "/api/ambitions/" + live.ambition},
      {"PUT", "/api/weeks/goals/" + live.task, {{"text", "mine"}}},
      {"DELETE", "/api/weeks/goals/" + live.task},
      {"POST", "/api/weeks/goals/" + live.task + "/bindings", {{"date", "2026-03-05"}}},
      {"PUT", "/api/weeks/goals/" + live.task + "/bindings/" + live.binding, {{"durationMinutes", 10}}},
      {"DELETE", "/api/weeks/goals/" + live.task + "/bindings/" + live.binding},
      {"PUT", "/api/weeks/goals/" + bobs_task + "/bindings/" + live.binding, {{"durationMinutes", 10}}},
      {"DELETE", "/api/weeks/goals/" + bobs_task + "/bindings/" + live.binding},
      {"POST", "/api/weeks/goals/" + live.task + "/repeats", {{"kind", 0}, {"days", 2}}},
      {"PUT", "/api/weeks/goals/" + live.task + "/repeats/" + live.repeat, {{"kind", 0}, {"days", 2}}},
      {"DELETE", "/api/weeks/goals/" + live.task + "/repeats/" + live.repeat},
      {"PUT", "/api/weeks/goals/" + bobs_task + "/repeats/" + live.repeat, {{"kind", 0}, {"days", 2}}},
      {"DELETE", "/api/weeks/goals/" + bobs_task + "/repeats/" + live.repeat},
      {"PUT", "/api/notes/" + live.note, {{"text", "mine"}}},
      {"DELETE", "/api/notes/" + live.note},
      {"PUT", "/api/anniversaries/" + live.date, {{"title", "mine"}, {"month", 1}, {"day", 1}}},
      {"DELETE", "/api/anniversaries/" + live.date},
      {"PUT", "/api/anniversaries/" + live.date + "/hidden/2028"},
      {"DELETE", "/api/anniversaries/" + live.date + "/hidden/2027"},
      {"DELETE", "/api/tokens/" + key},
  };
  for (const auto& [kind, id] : trashed) {
    calls.push_back({"POST", "/api/trash/" + kind + "/" + id + "/restore"});
    calls.push_back({"DELETE", "/api/trash/" + kind + "/" + id});
  }
  for (const auto& c : calls) {
    auto res = bob.call(c.method, c.path, c.method == "GET" || c.method == "DELETE" ? "" : json::serialize(c.body));
    EXPECT_EQ(res.status, 404) << c.method << " " << c.path << ": " << res.body;
    // The 404 is the record's, not a missing route's: the path is served under that method.
    auto probe = bob.call("PATCH", c.path);
    EXPECT_EQ(probe.status, 405) << c.path;
    EXPECT_NE(probe.header("allow").find(c.method), std::string::npos) << c.path << " allows " << probe.header("allow");
  }

  // Ann's ids inside Bob's writes link nothing of hers.
  auto links = bob.post("/api/notes", {{"id", live.note}, {"text", "mine"}, {"lifeRoleId", live.role},
                                       {"projectId", live.project}, {"tagIds", json::array{live.tag}}});
  ASSERT_EQ(links.status, 201) << "Bob's own note under the same UUID";
  EXPECT_EQ(links.json(), json::parse(R"({"id":")" + live.note + R"(","text":"mine","lifeRoleId":null,"projectId":null,)" +
                                      R"("sortOrder":0,"createdAt":)" + json::serialize(links.json().at("createdAt")) +
                                      R"(,"updatedAt":)" + json::serialize(links.json().at("updatedAt")) +
                                      R"(,"tagIds":[]})"));
  const std::vector<Call> refused = {
      {"POST", "/api/anniversaries", {{"title", "mine"}, {"month", 1}, {"day", 1}, {"lifeRoleId", live.role}}},
      {"POST", "/api/weeks/" + kWeek + "/goals", {{"text", "mine"}, {"roleIds", json::array{live.role}}}},
      {"POST", "/api/weeks/" + kWeek + "/goals", {{"text", "mine"}, {"projectId", live.project}}},
      {"PUT", "/api/weeks/goals/" + bobs_task, {{"tagIds", json::array{live.tag}}}},
      {"POST", "/api/weeks/goals/" + bobs_task + "/bindings",
       {{"date", "2026-03-02"}, {"repeatId", live.repeat}, {"occurrenceDate", "2026-03-02"}}},
      {"POST", "/api/projects", {{"name", "mine"}, {"roleIds", json::array{live.role}}, {"startedAt", kWeek}}},
      {"POST", "/api/ambitions", {{"title", "mine"}, {"stage", 1}, {"lifeRoleId", live.role}}},
      {"PUT", "/api/projects/reorder", {{"ids", json::array{live.project}}}},
  };
  for (const auto& c : refused) {
    auto res = bob.call(c.method, c.path, json::serialize(c.body));
    EXPECT_EQ(res.status, 400) << c.method << " " << c.path << ": " << res.body;
  }

  // Bob's lists hold nothing of Ann's.
  for (const auto& l : lists) {
    if (l.find(live.role) != std::string::npos || l.find(live.tag) != std::string::npos) continue;  // Ann's ids: 404 above
    auto res = bob.get(l);
    EXPECT_EQ(res.status, 200) << l;
    EXPECT_EQ(res.body.find(kMark), std::string::npos) << l << ": " << res.body;
  }

  // Bob's own writes that name things as Ann did reach only his records.
  bob.expect(bob.put("/api/reviews/" + kWeek, {{"text", "mine"}, {"roleRatings", json::array()}}), 200);
  auto onboarded = bob.expect(
      bob.post("/api/onboarding", {{"profile", {{"gender", 0}, {"birthYear", nullptr}, {"locale", "en"}}},
                                   {"roles", json::array{{{"name", kMark + " role 1"}, {"task", "mine"}}}},
                                   {"tags", json::array{kMark + " tag 1"}},
                                   {"habits", json::array()},
                                   {"dreams", json::array()},
                                   {"weeklyReview", nullptr}}),
      200);
  EXPECT_NE(std::string(onboarded.at("roleIds").at(0).as_string()), live.role)
      << "Bob's role is a new one, not Ann's of the same name";
  EXPECT_EQ(onboarded.at("tagIds").as_array().size(), 1u) << "Ann's tag name does not count as taken for Bob";

  // And Ann's data is what it was.
  for (const auto& l : lists) EXPECT_EQ(ann.get(l).body, before[l]) << l;
}

}  // namespace
}  // namespace orbela::apitest
