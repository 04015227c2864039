// Tags against the real service: the record, refusals, unique names, the counts of live tasks and notes, and
// a tag's items.
#include "tests/api/areas_fixture.hpp"

namespace orbela::apitest::areas {
namespace {

using Tags = AreasTest;

// A task created in the week of 2026-03-02, then given its tags (and closedAt) with a full update.
std::string tagged_task(const User& u, const std::string& text, json::array tags,
                        json::value closed_at = nullptr) {
  // The task is posted without tags or a close date, and the full update below adds both, so a
  // test that uses this helper goes through the create route and the update route.
  auto task = u.create("/api/weeks/2026-03-02/goals",
                       {{"text", text}, {"roleIds", json::array()}, {"lifeRoleId", nullptr}, {"projectId", nullptr}});
  // GoogleTest's ASSERT macros can't be used in a function that returns a value, so an answer that
  // is no object is turned into the id "missing" before `task.at` is reached.
  if (!task.is_object()) return "missing";
  const auto id = str(task, "id");
  json::object full;
  // The PUT sends back the values the server has just answered, so only closedAt and tagIds are
  // new. `at` throws when the created record lacks one of these fields, which ends the test here.
  for (const char* field : {"roleIds", "lifeRoleId", "projectId", "text", "description", "targetCount", "flags",
                            "priority", "createdAt", "startAt", "deadlineAt"}) {
    full[field] = task.at(field);
  }
  // Null, the default, leaves the task open. A date string such as "2026-03-03" closes it on that
  // day.
  full["closedAt"] = std::move(closed_at);
  full["tagIds"] = std::move(tags);
  u.put("/api/weeks/goals/" + id, full);
  return id;
}

void tagged_note(const User& u, const std::string& id, json::array tags) {
  // The caller picks the note's id, and its first four characters go into the heading: an id
  // starting with 2a3b gives "# Note 2a3b".
  u.create("/api/notes", {{"id", id}, {"text", "# Note " + id.substr(0, 4)}, {"lifeRoleId", nullptr},
                          {"projectId", nullptr}, {"sortOrder", 0}, {"tagIds", std::move(tags)}});
}

// Fetches the list anew on each call, so the counts in the result are those of the moment. The
// name is compared exactly, case included, and null comes back when no tag has it.
json::value tag_named(const User& u, const std::string& name) {
  const auto tags = u.get("/api/tags");
  for (const auto& t : tags.as_array()) {
    if (str(t, "name") == name) return t;
  }
  return nullptr;
}

TEST_F(Tags, CreateUpdateListAndDelete) {
  auto u = new_user();
  auto anna = u.create("/api/tags", {{"name", " Anna "}, {"kind", 1}});
  const auto id = str(anna, "id");
  // The whole object is compared, so an extra field fails the test just as a missing one does. It
  // also shows the trimming: " Anna " was sent and "Anna" is stored.
  EXPECT_EQ(anna, (json::value{{"id", id}, {"name", "Anna"}, {"kind", 1}, {"taskCount", 0}, {"noteCount", 0}}));
  EXPECT_EQ(u.create("/api/tags", {{"name", "misc"}}).at("kind"), 0) << "kind Other when not given";

  auto renamed = u.put("/api/tags/" + id, {{"name", "Rome"}, {"kind", 2}});
  EXPECT_EQ(str(renamed, "name"), "Rome");
  EXPECT_EQ(renamed.at("kind"), 2);
  EXPECT_EQ(u.put("/api/tags/" + id, {{"name", "Roma"}}).at("kind"), 2) << "a kind left out is kept";
  // The renamed tag and "misc": two updates have changed the first one in place and added nothing.
  EXPECT_EQ(u.get("/api/tags").as_array().size(), 2u);

  u.del("/api/tags/" + id);
  EXPECT_TRUE(tag_named(u, "Roma").is_null());
  // Once deleted, the id answers 404 on delete, update and items alike, even though the tag can
  // still be seen in the trash below.
  u.expect(404, "DELETE", "/api/tags/" + id);
  u.expect(404, "PUT", "/api/tags/" + id, json::object{{"name", "Back"}});
  u.expect(404, "GET", "/api/tags/" + id + "/items");
  auto trash = u.get("/api/trash");
  // Must stop the test on failure, since `trash.at(0)` below needs an element. The title expected
  // there is the last name given, "Roma", not the "Anna" it was created with.
  ASSERT_EQ(trash.as_array().size(), 1u) << trash;
  EXPECT_EQ(str(trash.at(0), "kind"), "tag");
  EXPECT_EQ(str(trash.at(0), "title"), "Roma");
}

TEST_F(Tags, RefusesBadFieldsAndTakenNames) {
  auto u = new_user();
  // This tag is the target of the PUT half of the loop. The other one, "Дача", holds the name that
  // the 409 rows collide with.
  const auto id = u.create_id("/api/tags", {{"name", "Анна"}, {"kind", 1}});
  u.create("/api/tags", {{"name", "Дача"}, {"kind", 2}});
  struct Case {
    json::object body;
    int status;
    std::string field;  // 400: the field named
  };
  // The last two rows show what counts as the same name: case is ignored beyond ASCII, the
  // trailing space is dropped, and a different kind (0 against the stored 2) does not make the
  // name free.
  const Case cases[] = {
      {{{"name", ""}}, 400, "name"},
      {{{"name", 12}}, 400, "name"},
      {{{"name", std::string(501, 't')}}, 400, "name"},
      {{{"name", "ok"}, {"kind", 3}}, 400, "kind"},
      {{{"name", "ok"}, {"kind", -1}}, 400, "kind"},
      {{{"name", "ok"}, {"kind", "person"}}, 400, "kind"},
      {{{"name", "ok"}, {"kind", 1.5}}, 400, "kind"},
      {{{"name", "ДАЧА"}}, 409, ""},
      {{{"name", "дача "}, {"kind", 0}}, 409, ""},
  };
  for (const auto& c : cases) {
    // Each body goes to both create and update, so the nine rows make eighteen requests, and the
    // two routes must refuse alike.
    for (const std::string& path : {std::string("/api/tags"), "/api/tags/" + id}) {
      auto res = u.call(path == "/api/tags" ? "POST" : "PUT", path, c.body);
      EXPECT_EQ(res.status, c.status) << path << " " << json::serialize(c.body);
      if (c.status == 400) {
        // `rfind(text, 0) == 0` is a prefix test: the message has to begin with the field's name
        // and a space, such as "name ".
        EXPECT_EQ(res.error().rfind(c.field + " ", 0), 0u) << res.error();
      }
    }
  }
  // The same spelling is refused for a new tag but accepted for the tag that already owns it, so
  // the uniqueness check has to leave out the tag being updated.
  EXPECT_EQ(u.call("POST", "/api/tags", json::object{{"name", "АННА"}}).status, 409);
  EXPECT_EQ(str(u.put("/api/tags/" + id, {{"name", "АННА"}}), "name"), "АННА") << "its own name in another case";
  // Still the two tags from the start, so no refused POST has left one behind.
  EXPECT_EQ(u.get("/api/tags").as_array().size(), 2u);
}

TEST_F(Tags, CountsAreOfLiveTasksAndNotes) {
  auto u = new_user();
  const auto anna = u.create_id("/api/tags", {{"name", "Anna"}, {"kind", 1}});
  const auto rome = u.create_id("/api/tags", {{"name", "Rome"}, {"kind", 2}});
  u.create("/api/tags", {{"name", "unused"}});
  const auto call_anna = tagged_task(u, "Call Anna", {anna});
  // This one carries both tags and is closed, so it is counted once under each tag: Anna reaches
  // two tasks, Rome one.
  tagged_task(u, "Trip with Anna", {anna, rome}, json::value("2026-03-03"));
  const std::string note = "2a3b4c5d-6e7f-4a8b-9c0d-1e2f3a4b5c6d";
  tagged_note(u, note, {anna});

  using Counts = std::pair<std::int64_t, std::int64_t>;
  // The pair holds tasks first, then notes. The tag has to exist, because `at` throws on the null
  // that `tag_named` gives for an unknown name.
  const auto counts = [&](const std::string& name) {
    auto t = tag_named(u, name);
    return Counts{t.at("taskCount").as_int64(), t.at("noteCount").as_int64()};
  };
  EXPECT_EQ(counts("Anna"), (Counts{2, 1})) << "closed tasks count too";
  EXPECT_EQ(counts("Rome"), (Counts{1, 0}));
  EXPECT_EQ(counts("unused"), (Counts{0, 0}));

  u.del("/api/weeks/goals/" + call_anna);
  EXPECT_EQ(counts("Anna"), (Counts{1, 1})) << "a task in the trash no longer counts";
  // Integer division keeps the first digit of the status, so 200 and 204 both pass.
  EXPECT_EQ(u.call("DELETE", "/api/notes/" + note).status / 100, 2);
  EXPECT_EQ(counts("Anna"), (Counts{1, 0}));

  EXPECT_EQ(u.call("POST", "/api/trash/task/" + call_anna + "/restore", json::object()).status / 100, 2);
  // The note was not restored, hence {2, 0} and not the {2, 1} of the start.
  EXPECT_EQ(counts("Anna"), (Counts{2, 0})) << "restored, it counts again";
}

TEST_F(Tags, ItemsAreTheLiveTasksAndNotesCarryingTheTag) {
  auto u = new_user();
  const auto anna = u.create_id("/api/tags", {{"name", "Anna"}, {"kind", 1}});
  const auto rome = u.create_id("/api/tags", {{"name", "Rome"}, {"kind", 2}});
  EXPECT_EQ(u.get("/api/tags/" + anna + "/items"), (json::value{{"tasks", json::array()}, {"notes", json::array()}}));

  const auto open = tagged_task(u, "Call Anna", {anna, rome});
  const auto closed_today = tagged_task(u, "Lunch with Anna", {anna}, json::value(u.date));
  // The test needs `u.date` to lie before 2026-03-05: a task counts as done once its close date
  // has come for the caller, not as soon as the date is set.
  const auto closing_tomorrow = tagged_task(u, "Gift for Anna", {anna}, json::value("2026-03-05"));
  const auto deleted = tagged_task(u, "Old", {anna});
  // This task and the deleted one before it must both be absent from Anna's items: one has the
  // wrong tag, the other is in the trash.
  tagged_task(u, "Rome only", {rome});
  u.del("/api/weeks/goals/" + deleted);
  EXPECT_EQ(u.call("POST", "/api/weeks/goals/" + open + "/bindings",
                   json::object{{"date", "2026-03-05"}, {"time", "09:30"}, {"durationMinutes", 45}})
                .status / 100,
            2);
  tagged_note(u, "aaaaaaaa-0000-4000-8000-000000000001", {anna});
  tagged_note(u, "bbbbbbbb-0000-4000-8000-000000000002", {rome, anna});

  auto items = u.get("/api/tags/" + anna + "/items");
  const auto& tasks = items.at("tasks");
  // Vectors compare in order, so the tasks are expected in the order they were created.
  EXPECT_EQ(ids_of(tasks), (std::vector<std::string>{open, closed_today, closing_tomorrow}));
  ASSERT_EQ(tasks.as_array().size(), 3u);
  EXPECT_EQ(tasks.at(0).at("done"), false);
  EXPECT_EQ(tasks.at(1).at("done"), true) << "closed today";
  EXPECT_EQ(tasks.at(2).at("done"), false) << "closing tomorrow is still open";

  // Each task is the whole task record, with its bindings.
  const auto& task = tasks.at(0).as_object();
  for (const char* field : {"id", "text", "description", "done", "closedAt", "createdAt", "startAt", "deadlineAt",
                            "flags", "priority", "targetCount", "roleIds", "lifeRoleId", "projectId", "tagIds",
                            "calendarBindings", "bindingRepeats"}) {
    EXPECT_TRUE(task.contains(field)) << field;
  }
  EXPECT_EQ(task.at("tagIds"), (json::array{json::value(anna), json::value(rome)}));
  ASSERT_EQ(task.at("calendarBindings").as_array().size(), 1u);
  const auto& binding = task.at("calendarBindings").at(0);
  EXPECT_EQ(str(binding, "date"), "2026-03-05");
  EXPECT_EQ(str(binding, "time"), "09:30");
  EXPECT_EQ(binding.at("durationMinutes"), 45);
  EXPECT_EQ(binding.at("isVirtual"), false);

  const auto& notes = items.at("notes");
  // Only the number of notes is checked here, so their order is left open.
  EXPECT_EQ(ids_of(notes).size(), 2u);
  for (const char* field : {"id", "text", "lifeRoleId", "projectId", "sortOrder", "createdAt", "updatedAt", "tagIds"}) {
    EXPECT_TRUE(notes.at(0).as_object().contains(field)) << field;
  }

  // A tag in the trash is left out of the tasks and notes that still carry it.
  u.del("/api/tags/" + rome);
  auto after = u.get("/api/tags/" + anna + "/items");
  EXPECT_EQ(after.at("tasks").at(0).at("tagIds"), (json::array{json::value(anna)}));
  for (const auto& n : after.at("notes").as_array()) EXPECT_EQ(n.at("tagIds"), (json::array{json::value(anna)}));
}

TEST_F(Tags, ItemsOfNobodyOrOfAnotherUserAreNotFound) {
  auto ann = new_user();
  auto bob = new_user();
  const auto id = ann.create_id("/api/tags", {{"name", "Ann's"}});
  EXPECT_EQ(bob.get("/api/tags"), json::array());
  // Another user's real id gets the same 404 as an unknown number or a word, so Bob can't tell
  // from the status that Ann's tag exists.
  for (const std::string& bad : {id, std::string("31337"), std::string("tag"), std::string("")}) {
    EXPECT_EQ(bob.call("GET", "/api/tags/" + bad + "/items").status, 404) << bad;
    if (bad.empty()) continue;
    EXPECT_EQ(bob.call("PUT", "/api/tags/" + bad, json::object{{"name", "Mine"}}).status, 404) << bad;
    EXPECT_EQ(bob.call("DELETE", "/api/tags/" + bad).status, 404) << bad;
  }
  // Bob's PUT and DELETE on the real id must have left the name as it was.
  EXPECT_EQ(str(ann.get("/api/tags").at(0), "name"), "Ann's");
}

}  // namespace
}  // namespace orbela::apitest::areas
