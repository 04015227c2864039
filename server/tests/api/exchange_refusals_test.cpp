// Imports that are refused or read with warnings, against the real binary: each refusal names the part at fault and
// leaves the account as it was; a Todoist CSV file becomes projects, tasks and tags.
#include <gtest/gtest.h>

#include "tests/api/notes_support.hpp"

namespace orbela::apitest {
namespace {

HttpResponse import(const User& u, const std::string& body, const std::string& type,
                    const std::string& query = "") {
  Headers h = bearer(str(u.session(), "token"));
  h.emplace_back("X-Client-Date", "2026-03-04");
  h.emplace_back("Content-Type", type);
  return u.client().request("POST", "/api/import" + query, body, h);
}

// An export with one role, one project and the given tasks (JSON text of the list).
std::string document(const std::string& tasks, const std::string& notes = "[]") {
  return R"({"format":"orbela-export","version":1,"roles":[{"id":"r1","name":"Work"}],)"
         R"("projects":[{"id":"p1","name":"Launch","roleIds":["r1"]}],"tags":[],"tasks":)" +
         tasks + R"(,"notes":)" + notes + "}";
}

TEST(ExchangeRefusals, TheFirstBadPartIsNamedAndNothingIsWritten) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  ann.expect(ann.post("/api/roles", {{"name", "Kept"}}), 201);
  const auto roles_before = ann.expect(ann.get("/api/roles"), 200);

  const std::string big(10 * 1024 * 1024, 'x');
  struct Case {
    const char* name;
    std::string body;
    int status;
    std::string field;
  };
  const Case cases[] = {
      {"truncated", document(R"([{"text":"a"}])").substr(0, 60), 400, "format"},
      {"not an export", R"({"format":"something-else","version":1})", 400, "format"},
      {"a later version", R"({"format":"orbela-export","version":2})", 400, "version"},
      {"dangling role", document(R"([{"text":"a","roleIds":["r1","r9"]}])"), 400, "tasks[0].roleIds[1]"},
      {"dangling project", document(R"([{"text":"a"},{"text":"b","projectId":"p9"}])"), 400, "tasks[1].projectId"},
      {"bad binding date", document(R"([{"text":"a","calendarBindings":[{"date":"2026-02-30"}]}])"), 400,
       "tasks[0].calendarBindings[0].date"},
      {"binding of another rule",
       document(R"([{"text":"a","calendarBindings":[{"date":"2026-03-02","repeatId":"x"}]}])"), 400,
       "tasks[0].calendarBindings[0].repeatId"},
      {"bad priority", document(R"([{"text":"a","priority":3}])"), 400, "tasks[0].priority"},
      {"empty text", document(R"([{"text":"   "}])"), 400, "tasks[0].text"},
      // After a good note, written nowhere either.
      {"a 10 MiB note", document("[]", R"([{"text":"fine"},{"text":")" + big + "\"}]"), 400, "notes[1].text"},
  };
  for (const auto& c : cases) {
    auto res = import(ann, c.body, "application/json");
    EXPECT_EQ(res.status, c.status) << c.name << ": " << res.body.substr(0, 300);
    if (res.status == 400) {
      const auto* field = res.json().as_object().if_contains("field");
      EXPECT_TRUE(field && *field == json::value(c.field)) << c.name << ": " << res.body.substr(0, 300);
    }
  }
  EXPECT_EQ(ann.expect(ann.get("/api/roles"), 200), roles_before);
  EXPECT_EQ(ann.expect(ann.get("/api/notes"), 200), json::array());
  EXPECT_EQ(ann.expect(ann.get("/api/projects"), 200), json::array());

  // Another media type, and a body past the limit.
  EXPECT_EQ(import(ann, "<x/>", "application/xml").status, 415);
  EXPECT_EQ(import(ann, std::string(33 * 1024 * 1024, ' '), "application/json").status, 413);
}

TEST(ExchangeRefusals, ATodoistCsvFileBecomesProjectsTasksAndTags) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  const std::string csv =
      "\xEF\xBB\xBFTYPE,CONTENT,DESCRIPTION,PRIORITY,INDENT,AUTHOR,RESPONSIBLE,DATE,DATE_LANG,TIMEZONE,EXTRA\r\n"
      "task,Inbox item @дом,,1,1,Ann,,,en,Europe/Rome,x\r\n"
      "section,Ремонт 🛠,,,,,,,,,\r\n"
      "task,Купить краску @дом @shop,\"two lines\r\nof text\",4,1,Ann,,2026-03-10,en,Europe/Rome,\r\n"
      "task,\"Call, then \"\"write\"\"\",,2,1,Ann,,every monday,en,Europe/Rome,\r\n"
      "note,a comment,,,,,,,,,\r\n"
      "\r\n";
  auto dry = ann.expect(import(ann, csv, "text/csv; charset=utf-8", "?dryRun=1"), 200);
  EXPECT_EQ(dry.at("kind"), "todoist-csv");
  EXPECT_EQ(dry.at("counts"), (json::value{{"tasks", 3}, {"projects", 1}, {"tags", 2}}));
  EXPECT_EQ(dry.at("warnings"), (json::value{json::object{{"path", "rows[4].DATE"},
                                                          {"message", "The date \"every monday\" is not a plain date and was left out."}},
                                             json::object{{"path", "rows[5]"}, {"message", "A row of type \"note\" was left out."}}}));
  EXPECT_EQ(ann.expect(ann.get("/api/projects"), 200), json::array());

  ann.expect(import(ann, csv, "text/csv"), 201);
  auto projects = ann.expect(ann.get("/api/projects"), 200).as_array();
  ASSERT_EQ(projects.size(), 1u);
  EXPECT_EQ(str(projects[0], "name"), "Ремонт 🛠");
  auto tags = ann.expect(ann.get("/api/tags"), 200).as_array();
  ASSERT_EQ(tags.size(), 2u);
  EXPECT_EQ(str(tags[0], "name"), "дом");
  EXPECT_EQ(tags[0].at("taskCount"), 2);
  EXPECT_EQ(str(tags[1], "name"), "shop");

  auto exported = ann.expect(ann.get("/api/export"), 200);
  const auto& tasks = exported.at("tasks").as_array();
  ASSERT_EQ(tasks.size(), 3u);
  struct Want {
    const char* text;
    int priority;
    json::value deadline;
    bool in_project;
    std::size_t tags;
    json::value description;
  };
  const Want want[] = {
      {"Inbox item", 4, nullptr, false, 1, nullptr},
      {"Купить краску", 2, "2026-03-10", true, 2, "two lines\r\nof text"},
      {"Call, then \"write\"", 0, nullptr, true, 0, nullptr},
  };
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& t = tasks[i];
    EXPECT_EQ(t.at("text"), want[i].text) << i;
    EXPECT_EQ(t.at("priority"), want[i].priority) << i;
    EXPECT_EQ(t.at("deadlineAt"), want[i].deadline) << i;
    EXPECT_EQ(t.at("projectId") == projects[0].at("id"), want[i].in_project) << i;
    EXPECT_EQ(t.at("tagIds").as_array().size(), want[i].tags) << i;
    EXPECT_EQ(t.at("description"), want[i].description) << i;
  }
}

}  // namespace
}  // namespace orbela::apitest
