// Projects against the real service: the record, refusals, unique names, order and reorder, and what a
// project takes with it into the trash.
#include "tests/api/areas_fixture.hpp"

namespace orbela::apitest::areas {
namespace {

using Projects = AreasTest;

// Checks projects over HTTP: their fields and defaults, refusals, unique names, positions in the
// list, and how they move with tasks, notes and roles through the trash. project() builds a valid
// body that tests send as it is or with one field spoiled. Each test signs up its own users on the
// server the suite shares, so names and positions start afresh for each of them. Most checks write
// first and then read the list again, because a right answer to the write alone would not show
// what was stored.
json::object project(const std::string& name, json::array roles = {}) {
  return {{"name", name},         {"description", nullptr}, {"roleIds", std::move(roles)},
          {"isPaused", false},    {"startedAt", "2026-03-02"}, {"completedAt", nullptr}};
}

// Reads the positions in list order. to_number takes whole and fractional JSON numbers alike, so
// the comparison doesn't depend on how the service writes them. It throws when a position is no
// number.
std::vector<double> sort_orders(const json::value& list) {
  std::vector<double> out;
  for (const auto& p : list.as_array()) out.push_back(p.at("sortOrder").to_number<double>());
  return out;
}

TEST_F(Projects, CreateUpdateAndDelete) {
  auto u = new_user();
  const auto work = u.create_id("/api/roles", {{"name", "Work"}});
  const auto home = u.create_id("/api/roles", {{"name", "Home"}});

  // The name has blanks around it and the role home is named twice. The answer has the trimmed
  // name and the roles as home, work: the first mention counts, and the order sent is kept
  // although work was created earlier.
  auto created = u.create("/api/projects", {{"name", " Kitchen "},
                                            {"description", "Tiles, then paint"},
                                            {"roleIds", {home, work, home}},
                                            {"isPaused", false},
                                            {"startedAt", "2026-03-01"},
                                            {"completedAt", nullptr}});
  const auto id = str(created, "id");
  // The first project of an account gets position 0.
  EXPECT_EQ(created, (json::value{{"id", id},
                                  {"name", "Kitchen"},
                                  {"description", "Tiles, then paint"},
                                  {"roleIds", {home, work}},
                                  {"isPaused", false},
                                  {"startedAt", "2026-03-01"},
                                  {"completedAt", nullptr},
                                  {"sortOrder", 0}}));

  // Only the name is needed: no roles, not paused, started on the user's today.
  auto minimal = u.create("/api/projects", {{"name", "Garden"}});
  EXPECT_EQ(minimal.at("roleIds"), json::array());
  // The user's today is the X-Client-Date header, which call() fills from u.date, so the result
  // doesn't depend on the server's clock.
  EXPECT_EQ(str(minimal, "startedAt"), u.date);
  EXPECT_EQ(minimal.at("isPaused"), false);

  // Changes each field but the name. Here completedAt is sent by the client, as a day, while for
  // goals the service sets it.
  auto completed = u.put("/api/projects/" + id, {{"name", "Kitchen"},
                                                 {"description", "  "},
                                                 {"roleIds", {work}},
                                                 {"isPaused", true},
                                                 {"startedAt", "2026-02-20"},
                                                 {"completedAt", "2026-03-04"}});
  // A description of blanks is stored as none.
  EXPECT_TRUE(completed.at("description").is_null());
  EXPECT_EQ(completed.at("roleIds"), (json::array{json::value(work)}));
  EXPECT_EQ(completed.at("isPaused"), true);
  EXPECT_EQ(str(completed, "startedAt"), "2026-02-20");
  EXPECT_EQ(str(completed, "completedAt"), "2026-03-04");
  EXPECT_EQ(completed.at("sortOrder"), 0) << "an update keeps the position";

  // A null that is sent clears the field, while a field left out is kept. Even the name may be
  // missing in an update, though a create needs it.
  auto reopened = u.put("/api/projects/" + id, {{"completedAt", nullptr}});
  EXPECT_TRUE(reopened.at("completedAt").is_null());
  EXPECT_EQ(str(reopened, "startedAt"), "2026-02-20") << "fields left out keep their values";

  u.del("/api/projects/" + id);
  // Just the deleted project leaves the list; the second one stays.
  EXPECT_EQ(ids_of(u.get("/api/projects")), std::vector<std::string>{str(minimal, "id")});
  u.expect(404, "DELETE", "/api/projects/" + id);
  u.expect(404, "PUT", "/api/projects/" + id, project("Kitchen"));
}

TEST_F(Projects, RefusesBadFieldsNamingThem) {
  auto u = new_user();
  auto other = new_user();
  const auto foreign_role = other.create_id("/api/roles", {{"name", "Not yours"}});
  const auto id = u.create_id("/api/projects", project("Kept"));

  // Spoils one field of an otherwise valid body, so the error can't be about another.
  const auto with = [](const char* field, json::value value) {
    auto body = project("Ok");
    body[field] = std::move(value);
    return body;
  };
  struct Case {
    json::object body;
    std::string field;
  };
  // Errors inside a list name the position, as in roleIds[0], while a value that is no list is
  // reported as roleIds. A null is refused for the name and for startedAt, though completedAt
  // accepts one. 2026-02-30 has the right form but is no day. An unused id, a word and another
  // user's role are refused alike.
  const Case cases[] = {
      {with("name", ""), "name"},
      {with("name", nullptr), "name"},
      {with("name", json::value(std::string(501, 'n'))), "name"},
      {with("description", 5), "description"},
      {with("roleIds", "1"), "roleIds"},
      {with("roleIds", {1}), "roleIds[0]"},
      {with("roleIds", {"999999"}), "roleIds[0]"},
      {with("roleIds", {"abc"}), "roleIds[0]"},
      {with("roleIds", {foreign_role}), "roleIds[0]"},
      {with("isPaused", "yes"), "isPaused"},
      {with("startedAt", "2026-02-30"), "startedAt"},
      {with("startedAt", nullptr), "startedAt"},
      {with("completedAt", "tomorrow"), "completedAt"},
  };
  for (const auto& c : cases) {
    // All 13 cases go to both create and update, 26 requests in all.
    for (const std::string& path : {std::string("/api/projects"), "/api/projects/" + id}) {
      auto res = u.call(path == "/api/projects" ? "POST" : "PUT", path, c.body);
      EXPECT_EQ(res.status, 400) << path << " " << json::serialize(c.body);
      // The message must begin with the field and a blank. Without the blank, an error about
      // roleIds[0] would also pass where roleIds is expected.
      EXPECT_EQ(res.error().rfind(c.field + " ", 0), 0u) << res.error();
    }
  }
  EXPECT_EQ(ids_of(u.get("/api/projects")), std::vector<std::string>{id}) << "nothing was created";
  EXPECT_EQ(str(u.get("/api/projects").at(0), "name"), "Kept");
}

TEST_F(Projects, NamesAreUniqueAmongLiveProjectsWhateverTheCase) {
  auto u = new_user();
  const auto first = u.create_id("/api/projects", project("Ремонт"));
  const auto second = u.create_id("/api/projects", project("Сад"));
  // Cyrillic names show that case is ignored beyond ASCII.
  EXPECT_EQ(u.call("POST", "/api/projects", project("РЕМОНТ")).status, 409);
  // The blank in front is trimmed before names are compared, so it can't be used to get a second
  // project of the same name.
  EXPECT_EQ(u.call("PUT", "/api/projects/" + second, project(" ремонт")).status, 409);
  // The project's own name is not a conflict with itself, and the new case is stored as sent.
  EXPECT_EQ(str(u.put("/api/projects/" + first, project("РЕМОНТ")), "name"), "РЕМОНТ");
  // A role may share a project's name: names are unique within each kind.
  u.create("/api/roles", {{"name", "Сад"}});
  u.del("/api/projects/" + first);
  // A project in the trash doesn't hold its name, so this create must succeed.
  u.create("/api/projects", project("ремонт"));
}

TEST_F(Projects, NewOnesGoLastAndReorderRewritesTheOrderGiven) {
  auto u = new_user();
  const auto a = u.create_id("/api/projects", project("A"));
  const auto b = u.create_id("/api/projects", project("B"));
  const auto c = u.create_id("/api/projects", project("C"));
  const auto d = u.create_id("/api/projects", project("D"));
  // Each new project goes one place after the last: 0, 1, 2, 3.
  EXPECT_EQ(sort_orders(u.get("/api/projects")), (std::vector<double>{0, 1, 2, 3}));

  // All four ids are given, so each project takes the position of its id in the list: c gets 0, a
  // 1, b 2 and d 3.
  u.expect(204, "PUT", "/api/projects/reorder", json::object{{"ids", {c, a, b, d}}});
  auto list = u.get("/api/projects");
  EXPECT_EQ(ids_of(list), (std::vector<std::string>{c, a, b, d}));
  EXPECT_EQ(sort_orders(list), (std::vector<double>{0, 1, 2, 3}));

  // Reordering some of them moves them among the places they hold; the others stay where they are.
  u.expect(204, "PUT", "/api/projects/reorder", json::object{{"ids", {d, a}}});
  // Before this call the order was c, a, b, d, with a at place 1 and d at place 3. The ids d, a
  // share out those two places in rising order: d takes 1 and a takes 3, while c and b stay at 0
  // and 2.
  EXPECT_EQ(ids_of(u.get("/api/projects")), (std::vector<std::string>{c, d, b, a}));

  // A project created after a reorder still goes last.
  const auto e = u.create_id("/api/projects", project("E"));
  EXPECT_EQ(ids_of(u.get("/api/projects")).back(), e);

  // An empty list is a valid request that moves nothing.
  u.expect(204, "PUT", "/api/projects/reorder", json::object{{"ids", json::array()}});
  EXPECT_EQ(ids_of(u.get("/api/projects")), (std::vector<std::string>{c, d, b, a, e}));
}

TEST_F(Projects, ReorderRefusesIdsThatAreNotTheUsersLiveProjects) {
  auto u = new_user();
  auto other = new_user();
  const auto a = u.create_id("/api/projects", project("A"));
  const auto b = u.create_id("/api/projects", project("B"));
  const auto gone = u.create_id("/api/projects", project("Gone"));
  // Deleted before the cases run, so its id once was valid but no longer names a live project.
  u.del("/api/projects/" + gone);
  const auto foreign = other.create_id("/api/projects", project("Theirs"));

  struct Case {
    json::value body;
    std::string field;
  };
  // The error names the first id that can't be used. In b, a, b that is the repeat at position 2;
  // in b, foreign the good b passes and position 1 is named. A text instead of a list and a body
  // without ids are reported as ids.
  const Case cases[] = {
      {json::object{{"ids", {b, a, b}}}, "ids[2]"},
      {json::object{{"ids", {b, foreign}}}, "ids[1]"},
      {json::object{{"ids", {gone, a}}}, "ids[0]"},
      {json::object{{"ids", {"x"}}}, "ids[0]"},
      {json::object{{"ids", {5}}}, "ids[0]"},
      {json::object{{"ids", "a,b"}}, "ids"},
      {json::object{}, "ids"},
  };
  for (const auto& c : cases) {
    auto res = u.call("PUT", "/api/projects/reorder", c.body);
    EXPECT_EQ(res.status, 400) << json::serialize(c.body);
    EXPECT_EQ(res.error().rfind(c.field + " ", 0), 0u) << res.error();
  }
  // Several cases put b before a, or a good id before a bad one. The order is still a, b, so ids
  // are not applied up to the first bad one.
  EXPECT_EQ(ids_of(u.get("/api/projects")), (std::vector<std::string>{a, b})) << "a refused reorder changes nothing";
  EXPECT_EQ(ids_of(other.get("/api/projects")), std::vector<std::string>{foreign});
}

TEST_F(Projects, IdsOfNobodyOrOfAnotherUserAreNotFound) {
  auto ann = new_user();
  auto bob = new_user();
  const auto id = ann.create_id("/api/projects", project("Ann's"));
  EXPECT_EQ(bob.get("/api/projects"), json::array());
  // Ann's id, an unused number, a word and a number with leading zeros get the same answer. The
  // body sent with PUT is valid, so it can't be the cause.
  for (const std::string& bad : {id, std::string("424242"), std::string("kitchen"), std::string("007")}) {
    EXPECT_EQ(bob.call("PUT", "/api/projects/" + bad, project("Mine")).status, 404) << bad;
    EXPECT_EQ(bob.call("DELETE", "/api/projects/" + bad).status, 404) << bad;
  }
  EXPECT_EQ(str(ann.get("/api/projects").at(0), "name"), "Ann's");
}

TEST_F(Projects, DeleteTakesItsTasksAndNotes) {
  auto u = new_user();
  const auto p = u.create_id("/api/projects", project("Move house"));
  const auto other = u.create_id("/api/projects", project("Other"));
  // Adds a task to one fixed week, without roles, so the project is the one thing that can take it
  // into the trash.
  const auto task = [&](const std::string& text, json::value project_id) {
    return u.create_id("/api/weeks/2026-03-02/goals", {{"text", text},
                                                       {"roleIds", json::array()},
                                                       {"lifeRoleId", nullptr},
                                                       {"projectId", project_id}});
  };
  task("Pack books", json::value(p));
  // One task in another project and one in none: both must outlive the delete.
  const auto kept = task("Other task", json::value(other));
  const auto loose = task("No project", nullptr);
  // The client picks a note's id itself, so nothing has to be returned here.
  const auto note = [&](const std::string& id, json::value project_id) {
    u.create("/api/notes", {{"id", id}, {"text", "note"}, {"lifeRoleId", nullptr}, {"projectId", project_id},
                            {"sortOrder", 0}, {"tagIds", json::array()}});
  };
  note("0c9a8f1e-2b3d-4e5f-8a7b-6c5d4e3f2a10", json::value(p));
  note("1d0b9e2f-3c4e-4f60-9b8c-7d6e5f4a3b21", nullptr);

  u.del("/api/projects/" + p);
  EXPECT_EQ(ids_of(u.get("/api/projects")), std::vector<std::string>{other});
  // Asks for open tasks without naming a week; the task of the deleted project must be missing.
  EXPECT_EQ(ids_of(u.get("/api/roles/goals?closed=false").at("goals")), (std::vector<std::string>{kept, loose}));
  EXPECT_EQ(ids_of(u.get("/api/notes")), std::vector<std::string>{"1d0b9e2f-3c4e-4f60-9b8c-7d6e5f4a3b21"});
  auto trash = u.get("/api/trash");
  // The project, its task and its note went together, yet the trash shows one item, named after
  // the project.
  ASSERT_EQ(trash.as_array().size(), 1u) << trash;
  EXPECT_EQ(str(trash.at(0), "kind"), "project");
  EXPECT_EQ(str(trash.at(0), "id"), p);
  EXPECT_EQ(str(trash.at(0), "title"), "Move house");
}

// While a role is in the trash, projects show without it; a project written meanwhile keeps the link, so
// the role comes back to it when restored.
TEST_F(Projects, RoleInTheTrashIsLeftOutAndComesBack) {
  auto u = new_user();
  const auto a = u.create_id("/api/roles", {{"name", "A"}});
  const auto b = u.create_id("/api/roles", {{"name", "B"}});
  const auto p = u.create_id("/api/projects", project("Shared", {a, b}));

  // The project also has role a, so it stays live when b goes.
  u.del("/api/roles/" + b);
  EXPECT_EQ(u.get("/api/projects").at(0).at("roleIds"), (json::array{json::value(a)}));
  // The client sees just role a and sends that back. Taking the list as the full set of links
  // would lose b for good.
  u.put("/api/projects/" + p, project("Shared, renamed", {a}));

  // Dividing by 100 accepts any 2xx status, so the test doesn't fix which one a restore answers.
  EXPECT_EQ(u.call("POST", "/api/trash/role/" + b + "/restore", json::object()).status / 100, 2);
  auto restored = u.get("/api/projects").at(0);
  EXPECT_EQ(str(restored, "name"), "Shared, renamed");
  // The rename made meanwhile is kept, and b is back in its old place after a.
  EXPECT_EQ(restored.at("roleIds"), (json::array{json::value(a), json::value(b)}));
}

}  // namespace
}  // namespace orbela::apitest::areas
