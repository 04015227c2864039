// Export and import against the real binary: an account with every kind of record goes out and comes back into a
// fresh account with new ids and every link kept; its notes go out as Markdown files.
#include <gtest/gtest.h>

#include <map>

#include "tests/api/notes_support.hpp"

namespace orbela::apitest {
namespace {

const std::string kNote = "5e1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const std::string kWeek = "2026-03-02";

// The kind of record an id names, by the field or list that holds it.
std::string kind_of(std::string_view key, std::string_view list) {
  static const std::map<std::string, std::string, std::less<>> kinds = {
      {"roles", "role"},       {"roleIds", "role"},     {"lifeRoleId", "role"},      {"projects", "project"},
      {"projectId", "project"}, {"tags", "tag"},        {"tagIds", "tag"},           {"calendarBindings", "binding"},
      {"bindingRepeats", "repeat"}, {"repeatId", "repeat"}, {"goals", "goal"},       {"dreams", "goal"},
      {"notes", "note"},       {"dates", "date"},       {"tasks", "task"},           {"roleId", "role"}};
  auto it = kinds.find(key == "id" ? list : key);
  return it == kinds.end() ? std::string(list) : it->second;
}

bool is_id_key(std::string_view key) { return key == "id" || key.ends_with("Id") || key.ends_with("Ids"); }

// The document with every id written as the order of its first appearance among ids of its kind (role#1, task#2
// ...), the export's own time and address left out: two accounts' documents are equal when their records and links
// are.
class Labels {
 public:
  // `list`: the list holding `v` (its kind names the ids of its records).
  json::value normal(const json::value& v, std::string_view key = {}, std::string_view list = {}) {
    if (v.is_object()) {
      json::object out;
      for (const auto& [k, item] : v.as_object()) {
        if (k == "exportedAt" || k == "account") continue;
        out[k] = normal(item, k, list);
      }
      return out;
    }
    if (v.is_array()) {
      // A date's reminder tasks are their own kind.
      const std::string inner = key.empty() ? std::string(list) : (key == "tasks" && list == "dates") ? "reminders" : std::string(key);
      json::array out;
      for (const auto& item : v.as_array()) out.push_back(normal(item, key, inner));
      return out;
    }
    if (v.is_string() && is_id_key(key)) return json::value(label(kind_of(key, list), std::string(v.as_string())));
    return v;
  }

 private:
  std::string label(const std::string& kind, const std::string& id) {
    auto& labels = labels_[kind];
    auto [it, added] = labels.emplace(id, kind + "#" + std::to_string(labels.size() + 1));
    return it->second;
  }
  std::map<std::string, std::map<std::string, std::string>> labels_;
};

json::value normal(const json::value& v, std::string_view list = "top") { return Labels().normal(v, {}, list); }

std::string export_text(const User& u) {
  auto res = u.get("/api/export");
  if (res.status != 200) throw std::runtime_error("export: " + res.body);
  // Sent as it is read, never held whole.
  EXPECT_EQ(res.header("transfer-encoding"), "chunked");
  EXPECT_FALSE(res.has_header("content-length"));
  EXPECT_EQ(res.header("content-disposition"), "attachment; filename=\"orbela-2026-03-04.json\"");
  return res.body;
}

HttpResponse import(const User& u, const std::string& body, const std::string& query = "",
                    const std::string& type = "application/json") {
  Headers h = bearer(str(u.session(), "token"));
  h.emplace_back("X-Client-Date", "2026-03-04");
  h.emplace_back("Content-Type", type);
  return u.client().request("POST", "/api/import" + query, body, h);
}

// Every kind of record, linked every way, built through the API.
void fill(const User& u) {
  auto role = str(u.expect(u.post("/api/roles", {{"name", "Работа 🚀"}, {"iconName", "briefcase"}, {"color", "#ff0000"}}), 201), "id");
  auto home = str(u.expect(u.post("/api/roles", {{"name", "Home"}}), 201), "id");
  auto project = str(u.expect(u.post("/api/projects", {{"name", "Запуск"}, {"roleIds", json::array{role, home}},
                                                       {"startedAt", "2026-03-02"}, {"description", "go **live**"}}),
                              201),
                     "id");
  auto tag = str(u.expect(u.post("/api/tags", {{"name", "Анна"}, {"kind", 1}}), 201), "id");
  auto gone = str(u.expect(u.post("/api/tags", {{"name", "old"}}), 201), "id");

  auto task = str(u.expect(u.post("/api/weeks/" + kWeek + "/goals",
                                  {{"text", "Позвонить 📞"}, {"roleIds", json::array{role, home}},
                                   {"projectId", project}, {"tagIds", json::array{tag}}, {"priority", 2},
                                   {"description", "с *заметкой*"}}),
                           201),
                  "id");
  u.expect(u.post("/api/weeks/goals/" + task + "/bindings", {{"date", "2026-03-05"}, {"time", "10:30"}, {"durationMinutes", 45}}), 201);
  auto rule = str(u.expect(u.post("/api/weeks/goals/" + task + "/repeats",
                                  {{"kind", 0}, {"days", 1 | 4}, {"timeOfDay", "09:00"}, {"durationMinutes", 30}}),
                           201),
                  "id");
  u.expect(u.post("/api/weeks/goals/" + task + "/bindings",
                  {{"date", "2026-03-11"}, {"time", "09:00"}, {"durationMinutes", 30}, {"repeatId", rule}, {"hidden", true}}),
           201);
  u.expect(u.post("/api/weeks/" + kWeek + "/goals", {{"text", "plain"}}), 201);

  u.expect(u.post("/api/ambitions", {{"title", "Марафон"}, {"stage", 1}, {"lifeRoleId", role}, {"outcome", "finish"}}), 201);
  u.expect(u.post("/api/ambitions", {{"title", "Sail away"}, {"stage", 0}}), 201);
  u.expect(u.post("/api/notes", {{"id", kNote}, {"text", "# Итоги 🎉\n\nline"}, {"lifeRoleId", role},
                                 {"projectId", project}, {"tagIds", json::array{tag}}}),
           201);
  u.expect(u.put("/api/reviews/" + kWeek, {{"text", "хорошо"}, {"roleRatings", json::array{json::object{{"roleId", role}, {"rating", 4}}}}}), 200);
  u.expect(u.post("/api/anniversaries", {{"title", "Бабушка"}, {"month", 9}, {"day", 20}, {"year", 1950},
                                         {"lifeRoleId", home}, {"tasks", json::array{json::object{{"leadDays", 3}, {"text", "gift"}}}}}),
           201);
  ASSERT_EQ(u.del("/api/tags/" + gone).status, 204);
  // A role deleted with the task whose only role it is: one trash item holding both, linked.
  auto old_role = str(u.expect(u.post("/api/roles", {{"name", "Прошлое"}}), 201), "id");
  u.expect(u.post("/api/weeks/" + kWeek + "/goals", {{"text", "old task"}, {"roleIds", json::array{old_role}}, {"tagIds", json::array{tag}}}), 201);
  ASSERT_EQ(u.del("/api/roles/" + old_role).status, 204);
}

const char* const kLists[] = {"/api/roles",     "/api/projects", "/api/tags",          "/api/ambitions",
                              "/api/notes",     "/api/reviews",  "/api/anniversaries", "/api/weeks/2026-03-09/calendar",
                              "/api/roles/goals", "/api/trash"};

TEST(Exchange, AnAccountComesBackWholeInAFreshAccount) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  fill(ann);
  const auto first = export_text(ann);
  auto doc = json::parse(first);
  EXPECT_EQ(doc.at("format"), "orbela-export");
  EXPECT_EQ(doc.at("version"), 1);
  EXPECT_EQ(doc.at("account").at("email"), "ann@example.com");
  EXPECT_EQ(first.find("password"), std::string::npos);
  EXPECT_EQ(first.find("$argon2"), std::string::npos);

  // A dry run counts and writes nothing.
  User bob(server, "bob@example.com");
  auto dry = bob.expect(import(bob, first, "?dryRun=1"), 200);
  EXPECT_EQ(dry.at("dryRun"), true);
  EXPECT_EQ(dry.at("kind"), "orbela-export");
  EXPECT_EQ(dry.at("counts"), (json::value{{"roles", 2}, {"tasks", 2}, {"projects", 1}, {"tags", 1}, {"goals", 1},
                                           {"dreams", 1}, {"notes", 1}, {"reviews", 1}, {"dates", 1}, {"trash", 2}}));
  EXPECT_EQ(bob.expect(bob.get("/api/roles"), 200), json::array());

  auto done = bob.expect(import(bob, first), 201);
  EXPECT_EQ(done.at("dryRun"), false);
  EXPECT_EQ(done.at("counts"), dry.at("counts"));
  EXPECT_EQ(done.at("warnings"), json::array());

  for (const char* list : kLists) {
    auto a = ann.expect(ann.get(list), 200), b = bob.expect(bob.get(list), 200);
    EXPECT_EQ(normal(b, list), normal(a, list)) << list;
    EXPECT_NE(json::serialize(b), json::serialize(a)) << list << " holds new ids";
  }
  auto second = json::parse(export_text(bob));
  EXPECT_EQ(normal(second), normal(doc));

  // What the trash held comes back whole on a restore: the role with its task, still linked.
  std::string role_in_trash;
  const auto trash = bob.expect(bob.get("/api/trash"), 200);
  for (const auto& item : trash.as_array())
    if (item.at("kind") == "role") role_in_trash = str(item, "id");
  ASSERT_FALSE(role_in_trash.empty());
  ASSERT_EQ(bob.post("/api/trash/role/" + role_in_trash + "/restore").status, 204);
  const auto b_list = bob.expect(bob.get("/api/roles/goals"), 200);
  bool found = false;
  for (const auto& t : b_list.at("goals").as_array())
    if (t.at("text") == "old task") {
      found = true;
      EXPECT_EQ(t.at("roleIds"), (json::value{role_in_trash}));
    }
  EXPECT_TRUE(found);

  // The same document again is refused unless asked for as a copy, which merges names and adds the rest.
  auto again = import(bob, first);
  EXPECT_EQ(again.status, 409) << again.body;
  EXPECT_EQ(again.json().at("field"), "copy");
  auto copy_dry = bob.expect(import(bob, first, "?copy=1&dryRun=1"), 200);
  auto copy = bob.expect(import(bob, first, "?copy=1"), 201);
  EXPECT_EQ(copy_dry.at("counts"), copy.at("counts"));
  EXPECT_EQ(copy.at("counts"),
            (json::value{{"tasks", 2}, {"goals", 1}, {"dreams", 1}, {"notes", 1}, {"dates", 1}, {"trash", 2}}));
  EXPECT_EQ(bob.expect(bob.get("/api/roles"), 200).as_array().size(), 3u);  // two merged by name, one restored
  EXPECT_EQ(bob.expect(bob.get("/api/notes"), 200).as_array().size(), 2u);
}

// Moving between services: an account exported from a service on SQLite comes back whole on a service on
// PostgreSQL.
TEST(Exchange, AnAccountMovesFromASqliteServiceToAPostgresService) {
  if (!uses_postgres()) GTEST_SKIP() << "runs with the PostgreSQL suite";
  TempDir sqlite_dir;
  ServerProcess on_sqlite(ServerOptions{
      .args = {"--database", "sqlite:" + (sqlite_dir.path() / "orbela.db").string()}, .env = {}, .data_dir = sqlite_dir.path()});
  ServerProcess on_postgres;
  ASSERT_TRUE(std::filesystem::exists(sqlite_dir.path() / "orbela.db"));
  User ann(on_sqlite, "ann@example.com");
  fill(ann);
  const auto first = export_text(ann);

  User bob(on_postgres, "ann@example.com");
  bob.expect(import(bob, first), 201);
  for (const char* list : kLists) {
    EXPECT_EQ(normal(bob.expect(bob.get(list), 200), list), normal(ann.expect(ann.get(list), 200), list)) << list;
  }
  EXPECT_EQ(normal(json::parse(export_text(bob))), normal(json::parse(first)));
}

TEST(Exchange, NotesGoOutAsMarkdownFilesWithFrontMatter) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  fill(ann);
  auto res = ann.get("/api/export/notes.zip");
  ASSERT_EQ(res.status, 200) << res.body;
  EXPECT_EQ(res.header("content-type"), "application/zip");
  ASSERT_GT(res.body.size(), 22u);
  EXPECT_EQ(res.body.substr(0, 4), std::string("PK\x03\x04", 4));
  EXPECT_EQ(res.body.substr(res.body.size() - 22, 4), std::string("PK\x05\x06", 4));
  // One stored file: its name and its text as they are.
  EXPECT_NE(res.body.find("Итоги 🎉.md"), std::string::npos);
  const std::string md = "---\ntags:\n  - \"Анна\"\nrole: \"Работа 🚀\"\nproject: \"Запуск\"\ncreated: ";
  EXPECT_NE(res.body.find(md), std::string::npos);
  EXPECT_NE(res.body.find("---\n\n# Итоги 🎉\n\nline\n"), std::string::npos);
}

}  // namespace
}  // namespace orbela::apitest
