// Notes and dates against the real binary.
#include <gtest/gtest.h>

#include "tests/api/notes_support.hpp"

namespace orbela::apitest {
namespace {

const std::string kNoteA = "0b3f7a52-6c1d-4e8f-9a2b-3c4d5e6f7a8b";
const std::string kNoteB = "1c4a8b63-7d2e-4f90-8b3c-4d5e6f7a8b9c";

json::value note_body(const std::string& id, const std::string& text) {
  return {{"id", id}, {"text", text}, {"lifeRoleId", nullptr}, {"projectId", nullptr}, {"sortOrder", 0}};
}

TEST(Notes, ARetriedCreateAnswersTheStoredNoteAndNeverDuplicates) {
  ServerProcess server;
  User ann(server, "ann@example.com");

  auto first = ann.expect(ann.post("/api/notes", note_body(kNoteA, "# Groceries\n- milk")), 201);
  EXPECT_EQ(str(first, "id"), kNoteA);
  EXPECT_EQ(str(first, "text"), "# Groceries\n- milk");
  EXPECT_TRUE(first.at("lifeRoleId").is_null());
  EXPECT_EQ(first.at("tagIds"), json::array());
  EXPECT_EQ(first.at("sortOrder"), json::value(0));
  EXPECT_FALSE(str(first, "createdAt").empty());

  // The same write again (its answer was lost), even with the id in capitals: the stored note, unchanged.
  std::string upper = kNoteA;
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  for (const auto& id : {kNoteA, upper}) {
    auto again = ann.expect(ann.post("/api/notes", note_body(id, "something else")), 200);
    EXPECT_EQ(again, first);
  }
  EXPECT_EQ(ann.expect(ann.get("/api/notes"), 200).as_array().size(), 1u);

  // Another user may hold the same UUID without touching Ann's note.
  User bob(server, "bob@example.com");
  auto bobs = bob.expect(bob.post("/api/notes", note_body(kNoteA, "Bob's")), 201);
  EXPECT_EQ(str(bobs, "text"), "Bob's");
  EXPECT_EQ(str(ann.expect(ann.get("/api/notes"), 200).at(0), "text"), "# Groceries\n- milk");
}

TEST(Notes, ListNewestFirstUpdateAndDeleteIntoTheTrash) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  ann.expect(ann.post("/api/notes", note_body(kNoteA, "older")), 201);
  ann.expect(ann.post("/api/notes", note_body(kNoteB, "newer")), 201);

  auto list = ann.expect(ann.get("/api/notes"), 200).as_array();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(str(list[0], "id"), kNoteB);
  EXPECT_EQ(str(list[1], "id"), kNoteA);

  // A whole-record update; a field left out keeps its stored value.
  auto updated = ann.expect(ann.put("/api/notes/" + kNoteA, {{"text", "older, edited"}, {"sortOrder", 2.5}}), 200);
  EXPECT_EQ(str(updated, "text"), "older, edited");
  EXPECT_EQ(updated.at("sortOrder"), json::value(2.5));
  auto kept = ann.expect(ann.put("/api/notes/" + kNoteA, {{"sortOrder", 0}}), 200);
  EXPECT_EQ(str(kept, "text"), "older, edited");

  // Links to records the user does not have are dropped; the note's text is what matters.
  auto dropped = ann.expect(
      ann.put("/api/notes/" + kNoteA, {{"lifeRoleId", "999"}, {"projectId", "998"}, {"tagIds", json::array{"997"}}}),
      200);
  EXPECT_TRUE(dropped.at("lifeRoleId").is_null());
  EXPECT_TRUE(dropped.at("projectId").is_null());
  EXPECT_EQ(dropped.at("tagIds"), json::array());

  EXPECT_EQ(ann.del("/api/notes/" + kNoteA).status, 204);
  // Gone from the list and into the trash, titled by its text.
  list = ann.expect(ann.get("/api/notes"), 200).as_array();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(str(list[0], "id"), kNoteB);
  auto trash = ann.expect(ann.get("/api/trash"), 200).as_array();
  ASSERT_EQ(trash.size(), 1u);
  EXPECT_EQ(str(trash[0], "kind"), "note");
  EXPECT_EQ(str(trash[0], "id"), kNoteA);
  EXPECT_EQ(str(trash[0], "title"), "older, edited");

  // A note that is already gone: 404 for the delete (the client counts it as done) and for an update.
  EXPECT_EQ(ann.del("/api/notes/" + kNoteA).status, 404);
  EXPECT_EQ(ann.put("/api/notes/" + kNoteA, {{"text", "x"}}).status, 404);
  EXPECT_EQ(ann.del("/api/notes/not-a-uuid").status, 404);
  // Its id stays taken while it is in the trash.
  EXPECT_EQ(ann.post("/api/notes", note_body(kNoteA, "reuse")).status, 409);
}

TEST(Notes, RefusesMalformedWritesNamingTheField) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  struct Case {
    json::value body;
    std::string field;
  };
  const Case cases[] = {
      {{{"text", "no id"}}, "id"},
      {note_body("not-a-uuid", "x"), "id"},
      {note_body("0b3f7a52-6c1d-4e8f-9a2b-3c4d5e6f7a8", "x"), "id"},
      {{{"id", kNoteA}, {"text", 5}}, "text"},
      {{{"id", kNoteA}, {"text", std::string(100001, 'a')}}, "text"},
      {{{"id", kNoteA}, {"text", "x"}, {"sortOrder", "first"}}, "sortOrder"},
      {{{"id", kNoteA}, {"text", "x"}, {"tagIds", "1"}}, "tagIds"},
      {{{"id", kNoteA}, {"text", "x"}, {"lifeRoleId", 3}}, "lifeRoleId"},
  };
  for (const auto& c : cases) {
    auto res = ann.post("/api/notes", c.body);
    EXPECT_EQ(res.status, 400) << json::serialize(c.body);
    EXPECT_TRUE(res.error().starts_with(c.field)) << res.error();
  }
  EXPECT_EQ(ann.expect(ann.get("/api/notes"), 200).as_array().size(), 0u);
  // The longest note there may be is accepted.
  EXPECT_EQ(ann.post("/api/notes", note_body(kNoteA, std::string(100000, 'a'))).status, 201);
}

json::value birthday() {
  return {{"title", "  Grandma  "},
          {"month", 2},
          {"day", 29},
          {"year", 1940},
          {"kind", 0},
          {"note", "  "},
          {"sortOrder", 0},
          {"lifeRoleId", nullptr},
          {"tasks",
           json::array{{{"id", nullptr}, {"leadDays", 14}, {"text", "Pick a present"}, {"priority", 2}, {"sortOrder", 0}},
                       {{"id", nullptr}, {"leadDays", 1}, {"text", ""}, {"priority", 0}, {"sortOrder", 0}}}}};
}

TEST(Dates, CreateUpdateHideAndDelete) {
  ServerProcess server;
  User ann(server, "ann@example.com");

  auto created = ann.expect(ann.post("/api/anniversaries", birthday()), 201);
  const std::string id = str(created, "id");
  EXPECT_EQ(str(created, "title"), "Grandma");
  EXPECT_EQ(created.at("day"), json::value(29));
  EXPECT_EQ(created.at("year"), json::value(1940));
  EXPECT_TRUE(created.at("note").is_null()) << "a blank note is stored as null";
  EXPECT_EQ(created.at("hiddenYears"), json::array());
  auto tasks = created.at("tasks").as_array();
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(tasks[0].at("leadDays"), json::value(14));
  EXPECT_EQ(tasks[0].at("priority"), json::value(2));
  const std::string first_task = str(tasks[0], "id");

  // Update: the first reminder is edited (keeps its id), the second removed, a new one added.
  auto body = birthday();
  body.as_object()["kind"] = 1;
  body.as_object()["tasks"] = json::array{
      {{"id", first_task}, {"leadDays", 7}, {"text", "Order flowers"}, {"priority", 4}, {"sortOrder", 0}},
      {{"id", nullptr}, {"leadDays", 0}, {"text", "Call her"}, {"priority", 0}, {"sortOrder", 0}}};
  auto updated = ann.expect(ann.put("/api/anniversaries/" + id, body), 200);
  EXPECT_EQ(updated.at("kind"), json::value(1));
  tasks = updated.at("tasks").as_array();
  ASSERT_EQ(tasks.size(), 2u);
  EXPECT_EQ(str(tasks[0], "id"), first_task);
  EXPECT_EQ(str(tasks[0], "text"), "Order flowers");
  EXPECT_EQ(tasks[0].at("leadDays"), json::value(7));
  EXPECT_EQ(str(tasks[1], "text"), "Call her");
  EXPECT_EQ(tasks[1].at("leadDays"), json::value(0));

  // Hidden years: idempotent both ways, listed in order.
  for (const char* year : {"2027", "2026", "2027"}) {
    EXPECT_EQ(ann.put("/api/anniversaries/" + id + "/hidden/" + year).status, 204);
  }
  auto list = ann.expect(ann.get("/api/anniversaries"), 200).as_array();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].at("hiddenYears"), (json::array{2026, 2027}));
  EXPECT_EQ(ann.del("/api/anniversaries/" + id + "/hidden/2026").status, 204);
  EXPECT_EQ(ann.del("/api/anniversaries/" + id + "/hidden/2026").status, 204);
  list = ann.expect(ann.get("/api/anniversaries"), 200).as_array();
  EXPECT_EQ(list[0].at("hiddenYears"), (json::array{2027}));

  EXPECT_EQ(ann.del("/api/anniversaries/" + id).status, 204);
  EXPECT_EQ(ann.expect(ann.get("/api/anniversaries"), 200).as_array().size(), 0u);
  auto trash = ann.expect(ann.get("/api/trash"), 200).as_array();
  ASSERT_EQ(trash.size(), 1u);
  EXPECT_EQ(str(trash[0], "kind"), "anniversary");
  EXPECT_EQ(str(trash[0], "id"), id);
  EXPECT_EQ(str(trash[0], "title"), "Grandma");
  // A date in the trash takes no more writes.
  EXPECT_EQ(ann.put("/api/anniversaries/" + id, birthday()).status, 404);
  EXPECT_EQ(ann.put("/api/anniversaries/" + id + "/hidden/2028").status, 404);
  EXPECT_EQ(ann.del("/api/anniversaries/" + id).status, 404);
}

TEST(Dates, RefusesMalformedWritesNamingTheField) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  auto with = [](const char* field, json::value v) {
    auto b = birthday();
    b.as_object()[field] = std::move(v);
    return b;
  };
  auto with_task = [](const char* field, json::value v) {
    auto b = birthday();
    b.as_object()["tasks"].as_array()[1].as_object()[field] = std::move(v);
    return b;
  };
  struct Case {
    json::value body;
    std::string field;
  };
  const Case cases[] = {
      {with("title", "   "), "title"},
      {with("title", nullptr), "title"},
      {with("month", 13), "month"},
      {with("month", 0), "month"},
      {with("day", 0), "day"},
      {[&] {
         auto b = with("month", 4);
         b.as_object()["day"] = 31;
         return b;
       }(),
       "day"},
      {with("kind", 3), "kind"},
      {with("year", "1940"), "year"},
      {with("lifeRoleId", "12345"), "lifeRoleId"},
      {with("tasks", "none"), "tasks"},
      {with_task("leadDays", -1), "tasks[1].leadDays"},
      {with_task("leadDays", 366), "tasks[1].leadDays"},
      {with_task("priority", 3), "tasks[1].priority"},
      {with_task("text", json::value(std::string(501, 'x'))), "tasks[1].text"},
  };
  for (const auto& c : cases) {
    auto res = ann.post("/api/anniversaries", c.body);
    EXPECT_EQ(res.status, 400) << json::serialize(c.body);
    EXPECT_TRUE(res.error().starts_with(c.field)) << res.error();
  }
  EXPECT_EQ(ann.expect(ann.get("/api/anniversaries"), 200).as_array().size(), 0u);

  auto id = str(ann.expect(ann.post("/api/anniversaries", birthday()), 201), "id");
  EXPECT_EQ(ann.put("/api/anniversaries/" + id + "/hidden/next").status, 400);
  EXPECT_EQ(ann.put("/api/anniversaries/" + id + "/hidden/0").status, 400);
  EXPECT_EQ(ann.put("/api/anniversaries/abc").status, 404);
  EXPECT_EQ(ann.put("/api/anniversaries/0" + id, birthday()).status, 404);
}

}  // namespace
}  // namespace orbela::apitest
