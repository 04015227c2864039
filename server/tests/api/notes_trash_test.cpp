// The trash against the real binary: restore brings a delete back whole, unless a live record holds the name;
// purge and empty delete for good.
#include <gtest/gtest.h>

#include "tests/api/notes_support.hpp"

namespace orbela::apitest {
namespace {

const std::string kNote = "5e1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";
const std::string kOther = "6f2c3d4e-5f60-4b7c-9d8e-0f1a2b3c4d5e";

std::vector<std::string> ids_of(const json::value& list) {
  std::vector<std::string> out;
  for (const auto& v : list.as_array()) out.push_back(str(v, "id"));
  return out;
}

TEST(Trash, RestoreMeetsANameTakenMeanwhileThenComesBackWhole) {
  ServerProcess server;
  User ann(server, "ann@example.com");

  auto role = ann.expect(ann.post("/api/roles", {{"name", "Work"}}), 201);
  const std::string role_id = str(role, "id");
  auto project = ann.expect(
      ann.post("/api/projects", {{"name", "Launch"}, {"roleIds", json::array{role_id}}, {"startedAt", "2026-03-02"}}),
      201);
  const std::string project_id = str(project, "id");
  ann.expect(ann.post("/api/notes", {{"id", kNote}, {"text", "kick-off"}, {"projectId", project_id},
                                     {"lifeRoleId", role_id}}),
             201);

  // Deleting the role takes its only-role project, and that project's note, with it: one item in the trash.
  ASSERT_EQ(ann.del("/api/roles/" + role_id).status, 204);
  auto trash = ann.expect(ann.get("/api/trash"), 200).as_array();
  ASSERT_EQ(trash.size(), 1u);
  EXPECT_EQ(str(trash[0], "kind"), "role");
  EXPECT_EQ(str(trash[0], "id"), role_id);
  EXPECT_EQ(str(trash[0], "title"), "Work");
  EXPECT_TRUE(ids_of(ann.expect(ann.get("/api/projects"), 200)).empty());
  EXPECT_TRUE(ids_of(ann.expect(ann.get("/api/notes"), 200)).empty());

  // A new role takes the name (in other capitals): the restore is refused and changes nothing.
  auto usurper = ann.expect(ann.post("/api/roles", {{"name", " WORK "}}), 201);
  auto refused = ann.post("/api/trash/role/" + role_id + "/restore");
  EXPECT_EQ(refused.status, 409) << refused.body;
  EXPECT_EQ(ann.expect(ann.get("/api/trash"), 200).as_array().size(), 1u);
  EXPECT_EQ(ids_of(ann.expect(ann.get("/api/roles"), 200)), std::vector<std::string>{str(usurper, "id")});

  // Once that one is renamed, the restore brings back the role, its project and the note with their links.
  ann.expect(ann.put("/api/roles/" + str(usurper, "id"), {{"name", "Office"}}), 200);
  ASSERT_EQ(ann.post("/api/trash/role/" + role_id + "/restore").status, 204);
  EXPECT_EQ(ann.expect(ann.get("/api/trash"), 200).as_array().size(), 0u);
  EXPECT_EQ(ids_of(ann.expect(ann.get("/api/roles"), 200)), (std::vector<std::string>{role_id, str(usurper, "id")}));
  EXPECT_EQ(ids_of(ann.expect(ann.get("/api/projects"), 200)), std::vector<std::string>{project_id});
  auto notes = ann.expect(ann.get("/api/notes"), 200).as_array();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(str(notes[0], "projectId"), project_id);
  EXPECT_EQ(str(notes[0], "lifeRoleId"), role_id);

  // Nothing left to restore.
  EXPECT_EQ(ann.post("/api/trash/role/" + role_id + "/restore").status, 404);

  // Deleted again and purged: the role goes for good with its project and the project's note, and the name is free.
  ASSERT_EQ(ann.del("/api/roles/" + role_id).status, 204);
  ASSERT_EQ(ann.del("/api/trash/role/" + role_id).status, 204);
  EXPECT_EQ(ann.expect(ann.get("/api/trash"), 200).as_array().size(), 0u);
  EXPECT_TRUE(ids_of(ann.expect(ann.get("/api/projects"), 200)).empty());
  EXPECT_TRUE(ids_of(ann.expect(ann.get("/api/notes"), 200)).empty());
  EXPECT_EQ(ann.post("/api/notes", {{"id", kNote}, {"text", "written anew"}}).status, 201);
  EXPECT_EQ(ann.post("/api/roles", {{"name", "Work"}}).status, 201);
}

TEST(Trash, ListsNewestFirstAndPurgesForGood) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  ann.expect(ann.post("/api/notes", {{"id", kNote}, {"text", "- [ ] first thing\nmore"}}), 201);
  ann.expect(ann.post("/api/notes", {{"id", kOther}, {"text", ""}}), 201);
  auto date = ann.expect(ann.post("/api/anniversaries", {{"title", "Wedding"}, {"month", 6}, {"day", 1}}), 201);
  ASSERT_EQ(ann.del("/api/notes/" + kNote).status, 204);
  ASSERT_EQ(ann.del("/api/anniversaries/" + str(date, "id")).status, 204);
  ASSERT_EQ(ann.del("/api/notes/" + kOther).status, 204);

  auto trash = ann.expect(ann.get("/api/trash"), 200).as_array();
  ASSERT_EQ(trash.size(), 3u);
  EXPECT_EQ(ids_of(trash), (std::vector<std::string>{kOther, str(date, "id"), kNote}));
  EXPECT_EQ(str(trash[0], "title"), "") << "an empty note has an empty title";
  EXPECT_EQ(str(trash[2], "title"), "first thing") << "a note is titled by its first line, without list marks";
  EXPECT_FALSE(str(trash[0], "deletedAt").empty());

  // Items are addressed by kind and id: the wrong kind or an unknown one finds nothing.
  for (const std::string path : {"/api/trash/anniversary/" + kNote, "/api/trash/goal/" + kNote,
                                 "/api/trash/note/" + str(date, "id")}) {
    EXPECT_EQ(ann.post(path + "/restore").status, 404) << path;
    EXPECT_EQ(ann.del(path).status, 404) << path;
  }

  // Purge: gone from the trash, and the note's id is free again.
  ASSERT_EQ(ann.del("/api/trash/note/" + kNote).status, 204);
  EXPECT_EQ(ids_of(ann.expect(ann.get("/api/trash"), 200)), (std::vector<std::string>{kOther, str(date, "id")}));
  EXPECT_EQ(ann.post("/api/trash/note/" + kNote + "/restore").status, 404);
  EXPECT_EQ(ann.post("/api/notes", {{"id", kNote}, {"text", "a fresh start"}}).status, 201);

  // A restored date is listed again.
  ASSERT_EQ(ann.post("/api/trash/anniversary/" + str(date, "id") + "/restore").status, 204);
  EXPECT_EQ(ids_of(ann.expect(ann.get("/api/anniversaries"), 200)), std::vector<std::string>{str(date, "id")});

  // Empty: everything left goes for good.
  ASSERT_EQ(ann.del("/api/trash").status, 204);
  EXPECT_EQ(ann.expect(ann.get("/api/trash"), 200).as_array().size(), 0u);
  EXPECT_EQ(ann.post("/api/trash/note/" + kOther + "/restore").status, 404);
  EXPECT_EQ(ids_of(ann.expect(ann.get("/api/notes"), 200)), std::vector<std::string>{kNote});
}

}  // namespace
}  // namespace orbela::apitest
