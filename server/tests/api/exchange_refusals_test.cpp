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
  // The role r1 and the project p1 are the ids a task may name here; r9 or p9 in a task is
  // therefore a dangling link. Both records are good, so a half-done import would leave "Work" and
  // "Launch" behind.
  return R"({"format":"orbela-export","version":1,"roles":[{"id":"r1","name":"Work"}],)"
         R"("projects":[{"id":"p1","name":"Launch","roleIds":["r1"]}],"tags":[],"tasks":)" +
         tasks + R"(,"notes":)" + notes + "}";
}

TEST(ExchangeRefusals, TheFirstBadPartIsNamedAndNothingIsWritten) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  // The account starts with a role of its own, so the later comparison also notices a change to
  // what was there before.
  ann.expect(ann.post("/api/roles", {{"name", "Kept"}}), 201);
  const auto roles_before = ann.expect(ann.get("/api/roles"), 200);

  // Large enough to be refused as a note, yet under the limit on the whole body: the answer must
  // be a 400 that names the note, not the 413 expected for 33 MiB below.
  const std::string big(10 * 1024 * 1024, 'x');
  struct Case {
    const char* name;
    std::string body;
    int status;
    std::string field;
  };
  // Paths count from zero: in tasks[0].roleIds[1] the good r1 is passed over and r9, the second id
  // of the first task, is named. The truncated body ends after 60 characters, inside the key
  // "name" of the first role, so it is no longer JSON and "format" is named. February 30 is no
  // date, and the binding with repeatId "x" belongs to a task that lists no repeats.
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
      const auto answer = res.json();
      // if_contains gives null when the answer has no "field", so such an answer fails this case
      // with its name and the loop goes on, where at() would throw and end the test.
      const auto* field = answer.as_object().if_contains("field");
      EXPECT_TRUE(field && *field == json::value(c.field)) << c.name << ": " << res.body.substr(0, 300);
    }
  }
  // Compared once, after the whole table: a role "Work", a project "Launch" or the note "fine"
  // left by one of the cases would show here.
  EXPECT_EQ(ann.expect(ann.get("/api/roles"), 200), roles_before);
  EXPECT_EQ(ann.expect(ann.get("/api/notes"), 200), json::array());
  EXPECT_EQ(ann.expect(ann.get("/api/projects"), 200), json::array());

  // A calendar that is no iCalendar at all, and a CSV file that is no Todoist export.
  auto not_calendar = import(ann, "hello", "text/calendar");
  EXPECT_EQ(not_calendar.status, 400) << not_calendar.body;
  // The file as a whole is not what its content type says, so "format" is named and no path inside
  // it.
  EXPECT_EQ(not_calendar.json().at("field"), "format");
  auto not_todoist = import(ann, "a,b\n1,2\n", "text/csv");
  EXPECT_EQ(not_todoist.status, 400) << not_todoist.body;
  EXPECT_EQ(not_todoist.json().at("field"), "format");
  EXPECT_EQ(ann.expect(ann.get("/api/roles"), 200), roles_before);

  // Another media type, and a body past the limit.
  EXPECT_EQ(import(ann, "<x/>", "application/xml").status, 415);
  // Blanks alone are no JSON document either, so 413 instead of 400 shows that the size is what
  // was refused.
  EXPECT_EQ(import(ann, std::string(33 * 1024 * 1024, ' '), "application/json").status, 413);
}

TEST(ExchangeRefusals, ATodoistCsvFileBecomesProjectsTasksAndTags) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  // The awkward parts of CSV in one file: a byte order mark before the header, CRLF line ends, a
  // quoted field with a line break inside, doubled quotes, and an empty last line that must give
  // neither a task nor a warning.
  const std::string csv =
      "\xEF\xBB\xBFTYPE,CONTENT,DESCRIPTION,PRIORITY,INDENT,AUTHOR,RESPONSIBLE,DATE,DATE_LANG,TIMEZONE,EXTRA\r\n"
      "task,Inbox item @дом,,1,1,Ann,,,en,Europe/Rome,x\r\n"
      "section,Ремонт 🛠,,,,,,,,,\r\n"
      "task,Купить краску @дом @shop,\"two lines\r\nof text\",4,1,Ann,,2026-03-10,en,Europe/Rome,\r\n"
      "task,\"Call, then \"\"write\"\"\",,2,1,Ann,,every monday,en,Europe/Rome,\r\n"
      "note,a comment,,,,,,,,,\r\n"
      "\r\n";
  // The charset parameter must not keep the media type from being recognised. A dry run answers
  // 200, the real import 201.
  auto dry = ann.expect(import(ann, csv, "text/csv; charset=utf-8", "?dryRun=1"), 200);
  EXPECT_EQ(dry.at("kind"), "todoist-csv");
  // The section is the one project. "дом" stands on two tasks but is one tag, and "shop" is the
  // other.
  EXPECT_EQ(dry.at("counts"), (json::value{{"tasks", 3}, {"projects", 1}, {"tags", 2}}));
  // Rows are counted as CSV records, with the header as row 0: the line break inside the quoted
  // description starts no new row, so "Call, then..." is row 4 and the comment is row 5. A date
  // that can't be read costs the task its deadline, not its import.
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
  // "Inbox item" and "Купить краску" share the tag, so the second use joined the first instead of
  // making a new one.
  EXPECT_EQ(tags[0].at("taskCount"), 2);
  EXPECT_EQ(str(tags[1], "name"), "shop");

  // The export gives a task's text, links, deadline and description in one record, so one read
  // checks them together.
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
  // In file order. Tags are cut from the text, and a task belongs to the section above it, so the
  // first one has no project. Priorities are translated, not copied: the file's 1, 4 and 2 become
  // 4, 2 and 0. The description keeps its CRLF.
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
    // The two sides are booleans: for the task outside the project the ids must differ, so false
    // is expected to equal false.
    EXPECT_EQ(t.at("projectId") == projects[0].at("id"), want[i].in_project) << i;
    EXPECT_EQ(t.at("tagIds").as_array().size(), want[i].tags) << i;
    EXPECT_EQ(t.at("description"), want[i].description) << i;
  }
}

TEST(ExchangeRefusals, ACalendarFileBecomesTasksWithItsWarnings) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  // A folded line, CRLF line ends, and properties and parameters nobody here knows.
  const std::string ics =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Someone//Their app//EN\r\nX-UNKNOWN-CAL:1\r\n"
      "BEGIN:VEVENT\r\nUID:one@example.com\r\nDTSTAMP:20260301T080000Z\r\n"
      "SUMMARY:Утренняя пробежка по набережной \r\n вдоль реки 🏃\r\n"
      "DTSTART:20260302T070000\r\nDTEND:20260302T073000\r\nRRULE:FREQ=WEEKLY;BYDAY=MO,WE\r\n"
      "X-SOMETHING-ELSE;X-PARAM=1:value\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:three@example.com\r\nDTSTAMP:20260301T080000Z\r\nSUMMARY:Standup\r\n"
      "DTSTART:20260310T093000\r\nDURATION:PT15M\r\nRRULE:FREQ=DAILY;COUNT=3\r\nEND:VEVENT\r\n"
      "BEGIN:VTODO\r\nUID:two@example.com\r\nDTSTAMP:20260301T080000Z\r\nSUMMARY:Налоги\r\n"
      "DUE;VALUE=DATE:20260415\r\nCATEGORIES:дом\r\nPRIORITY:1\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
  auto res = import(ann, ics, "text/calendar");
  ASSERT_EQ(res.status, 201) << res.body;
  auto report = res.json();
  EXPECT_EQ(report.at("kind"), "icalendar");
  // Two events and one to-do become three tasks; the to-do's category becomes the tag.
  EXPECT_EQ(report.at("counts"), (json::value{{"tasks", 3}, {"tags", 1}}));
  // The daily series has no rule here: its occurrences came one by one, and the reader said so.
  const auto& warnings = report.at("warnings").as_array();
  ASSERT_EQ(warnings.size(), 1u) << json::serialize(warnings);
  EXPECT_EQ(warnings[0].at("path"), "calendar");
  // The message must give the number of occurrences written out, three for COUNT=3.
  EXPECT_NE(std::string(warnings[0].at("message").as_string()).find("(3)"), std::string::npos);
  auto exported = ann.expect(ann.get("/api/export"), 200);
  const auto& tasks = exported.at("tasks").as_array();
  ASSERT_EQ(tasks.size(), 3u);
  EXPECT_EQ(tasks[1].at("text"), "Standup");
  // Three days of the series give three bindings and no repeat, unlike the weekly event, which
  // keeps its rule.
  EXPECT_EQ(tasks[1].at("calendarBindings").as_array().size(), 3u);
  EXPECT_EQ(tasks[1].at("bindingRepeats").as_array().size(), 0u);
  // Unfolding removes the line break and the one space after it. The space before the break is
  // part of the text, so exactly one is left between the words.
  EXPECT_EQ(tasks[0].at("text"), "Утренняя пробежка по набережной вдоль реки 🏃");
  ASSERT_EQ(tasks[0].at("bindingRepeats").as_array().size(), 1u);
  // Days are bits counted from Monday: MO is 1 and WE is 4, together 5.
  EXPECT_EQ(tasks[0].at("bindingRepeats").at(0).at("days"), 1 | 4);
  EXPECT_EQ(tasks[0].at("bindingRepeats").at(0).at("timeOfDay"), "07:00");
  EXPECT_EQ(tasks[2].at("text"), "Налоги");
  // A due date becomes the deadline.
  EXPECT_EQ(tasks[2].at("deadlineAt"), "2026-04-15");
  EXPECT_EQ(tasks[2].at("tagIds").as_array().size(), 1u);
  // The file says 1 and the task gets 2: calendar priorities are translated too.
  EXPECT_EQ(tasks[2].at("priority"), 2);
}

}  // namespace
}  // namespace orbela::apitest
