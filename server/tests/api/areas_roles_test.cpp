// Roles against the real service: the record and its defaults, refusals, unique names, the roles of a week,
// project summaries, and what a role takes with it into the trash.
#include "tests/api/areas_fixture.hpp"

namespace orbela::apitest::areas {
namespace {

using Roles = AreasTest;

// Checks roles over HTTP: their fields and defaults, refusals, unique names, which roles a week
// shows, the project summaries they carry, and what goes to the trash and back with them. role()
// builds the smallest body a create accepts, a name alone. Each test signs up new users on the
// suite's server and makes its own projects, tasks and notes where it needs them. The later tests
// cross into those other records, because a role's delete and restore must move them together.
json::object role(const std::string& name) { return {{"name", name}}; }

TEST_F(Roles, CreateUpdateListAndDelete) {
  auto u = new_user();
  // A new account starts without roles, which the exact lists in the other tests rely on.
  EXPECT_EQ(u.get("/api/roles"), json::array());

  // The blanks around the name are dropped in the stored record.
  auto created = u.create("/api/roles", {{"name", "  Family "},
                                         {"iconName", "heart"},
                                         {"color", "#fecaca"},
                                         {"description", nullptr},
                                         {"projects", json::array()}});
  const auto id = str(created, "id");
  EXPECT_FALSE(id.empty());
  // The whole record is compared, so a missing or an extra field fails as well.
  EXPECT_EQ(created, (json::value{{"id", id},
                                  {"name", "Family"},
                                  {"iconName", "heart"},
                                  {"color", "#fecaca"},
                                  {"description", nullptr},
                                  {"projects", json::array()}}));

  // With just a name sent, the icon and the colour get fixed defaults and the description is null.
  auto defaults = u.create("/api/roles", role("Work"));
  EXPECT_EQ(str(defaults, "iconName"), "star");
  EXPECT_EQ(str(defaults, "color"), "#cbd5e1");
  EXPECT_TRUE(defaults.at("description").is_null());

  // All fields but the projects change here, so an update that drops one of them shows up below.
  auto updated = u.put("/api/roles/" + id, {{"name", "Home"},
                                            {"iconName", "house"},
                                            {"color", "#bbf7d0"},
                                            {"description", "Be **there**"},
                                            {"projects", json::array()}});
  EXPECT_EQ(str(updated, "name"), "Home");
  EXPECT_EQ(str(updated, "iconName"), "house");
  EXPECT_EQ(str(updated, "description"), "Be **there**");

  // A description of blanks is stored as none; fields left out keep their values.
  auto blank = u.put("/api/roles/" + id, {{"name", "Home"}, {"description", "  \n "}});
  EXPECT_TRUE(blank.at("description").is_null());
  // The icon was not in the last request, so it must still be the one from the update before, not
  // the default star.
  EXPECT_EQ(str(blank, "iconName"), "house");

  // The first role was updated twice since the second was made and still comes first.
  EXPECT_EQ(ids_of(u.get("/api/roles")), (std::vector<std::string>{id, str(defaults, "id")}))
      << "roles keep their creation order";

  u.del("/api/roles/" + id);
  EXPECT_EQ(ids_of(u.get("/api/roles")), std::vector<std::string>{str(defaults, "id")});
  // Once in the trash, a role answers like one that never existed.
  u.expect(404, "DELETE", "/api/roles/" + id);
  u.expect(404, "PUT", "/api/roles/" + id, role("Again"));
}

TEST_F(Roles, RefusesBadFieldsNamingThem) {
  auto u = new_user();
  struct Case {
    // Bodies are kept as JSON text, so a case can be read just as it goes out. It is parsed again
    // before sending.
    std::string body;
    std::string field;
  };
  // The lengths differ by field: 501 characters are too many for a name, 101 for a colour and
  // 100001 for a description. A name of blanks counts as empty once trimmed.
  const Case cases[] = {
      {R"({})", "name"},
      {R"({"name": ""})", "name"},
      {R"({"name": "   "})", "name"},
      {R"({"name": 7})", "name"},
      {R"({"name": ")" + std::string(501, 'a') + R"("})", "name"},
      {R"({"name": "Ok", "iconName": 3})", "iconName"},
      {R"({"name": "Ok", "color": ")" + std::string(101, 'c') + R"("})", "color"},
      {R"({"name": "Ok", "description": ")" + std::string(100001, 'd') + R"("})", "description"},
      {R"({"name": "Ok", "description": false})", "description"},
  };
  const auto id = u.create_id("/api/roles", role("Kept"));
  for (const auto& c : cases) {
    for (const std::string& path : {std::string("/api/roles"), "/api/roles/" + id}) {
      const std::string method = path == "/api/roles" ? "POST" : "PUT";
      auto res = u.call(method, path, json::parse(c.body));
      // An empty body is an error just for a create, where the name is needed. In an update a
      // missing field means no change, so this one case of the nine must succeed.
      if (c.body == "{}" && method == "PUT") {
        EXPECT_EQ(res.status, 200) << "an update without fields keeps the role";
        continue;
      }
      EXPECT_EQ(res.status, 400) << method << " " << c.body.substr(0, 60);
      // The message must start with the name of the bad field, followed by a blank, so that a
      // client can show it beside the right input.
      EXPECT_EQ(res.error().rfind(c.field + " ", 0), 0u) << res.error();
    }
  }
  // Eight refused updates and one without fields went to this role; its name is still the first
  // one.
  EXPECT_EQ(str(u.get("/api/roles").at(0), "name"), "Kept");
  // Without a body, call() sends neither text nor a Content-Type header, unlike the {} case above.
  auto res = u.call("POST", "/api/roles");
  EXPECT_EQ(res.status, 400) << "no body at all";
}

TEST_F(Roles, NamesAreUniqueAmongLiveRolesWhateverTheCase) {
  auto u = new_user();
  const auto work = u.create_id("/api/roles", role("Работа"));
  const auto home = u.create_id("/api/roles", role("Дом"));

  // Upper case, lower case with blanks around it, and the very same name all collide with the role
  // made above.
  for (const char* taken : {"РАБОТА", " работа ", "Работа"}) {
    auto res = u.call("POST", "/api/roles", role(taken));
    EXPECT_EQ(res.status, 409) << taken;
    EXPECT_FALSE(res.error().empty());
  }
  EXPECT_EQ(u.call("PUT", "/api/roles/" + home, role("работа")).status, 409) << "renaming onto a taken name";
  // The check leaves out the role being renamed, or no role could fix the case of its name.
  EXPECT_EQ(str(u.put("/api/roles/" + work, role("РАБОТА")), "name"), "РАБОТА")
      << "a role may change the case of its own name";

  // Composed and decomposed accents name the same role.
  u.create("/api/roles", role("Città"));
  // The bytes CC 80 are the combining grave accent, put after a plain A. Both this form and the
  // upper case have to be evened out before the names match.
  EXPECT_EQ(u.call("POST", "/api/roles", role("CITTA\xCC\x80")).status, 409);

  // Only live roles hold names: once in the trash, the name is free again.
  u.del("/api/roles/" + work);
  // Would answer 409 if names in the trash still counted.
  u.create("/api/roles", role("работа"));
}

TEST_F(Roles, IdsOfNobodyOrOfAnotherUserAreNotFound) {
  auto ann = new_user();
  auto bob = new_user();
  const auto id = ann.create_id("/api/roles", role("Ann's"));
  EXPECT_EQ(bob.get("/api/roles"), json::array()) << "nobody sees another user's roles";
  // Besides Ann's id and an unused number, these are texts a number parser may trip over: zero, a
  // minus sign, an exponent, and 20 digits, more than 64 bits can hold. Each must end as a plain
  // 404, not as a server error or a match.
  for (const std::string& bad : {id, std::string("999999"), std::string("abc"), std::string("0"),
                                 std::string("-1"), std::string("1e3"), std::string("99999999999999999999")}) {
    EXPECT_EQ(bob.call("PUT", "/api/roles/" + bad, role("Mine")).status, 404) << bad;
    EXPECT_EQ(bob.call("DELETE", "/api/roles/" + bad).status, 404) << bad;
  }
  EXPECT_EQ(str(ann.get("/api/roles").at(0), "name"), "Ann's") << "the other user's calls changed nothing";
}

TEST_F(Roles, ActiveForGivesTheRolesThatExistedInThatWeek) {
  auto u = new_user();
  // The service takes a role's first day from the X-Client-Date header, so setting u.date before
  // each create decides the week the role starts in.
  u.date = "2026-03-04";  // a Wednesday
  const auto early = u.create_id("/api/roles", role("Early"));
  u.date = "2026-03-09";  // the next Monday
  const auto later = u.create_id("/api/roles", role("Later"));

  struct Case {
    const char* week;
    std::vector<std::string> roles;
  };
  // The week of 2026-03-02 runs to 2026-03-08. Early, made on the 4th, falls in it; Later, made on
  // the 9th, starts with the next week. The week before has neither, and a week months ahead has
  // both, since a role stays once it exists.
  const Case cases[] = {
      {"2026-02-23", {}},
      {"2026-03-02", {early}},  // created mid-week: it counts for its whole week
      {"2026-03-09", {early, later}},
      {"2026-06-01", {early, later}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ids_of(u.get(std::string("/api/roles?activeFor=") + c.week)), c.roles) << c.week;
  }
  // Without activeFor the date plays no part, and all live roles are listed.
  EXPECT_EQ(ids_of(u.get("/api/roles")), (std::vector<std::string>{early, later}));

  // A week must be named by its Monday in full form: the 4th is a Wednesday, 2026-3-2 lacks its
  // zeros and 2026-02-30 doesn't exist.
  for (const char* bad : {"2026-03-04", "2026-3-2", "monday", "", "2026-02-30"}) {
    auto res = u.call("GET", std::string("/api/roles?activeFor=") + bad);
    EXPECT_EQ(res.status, 400) << bad;
    EXPECT_EQ(res.error().rfind("activeFor ", 0), 0u) << res.error();
  }
}

TEST_F(Roles, CarryTheSummariesOfTheirLiveProjects) {
  auto u = new_user();
  const auto a = u.create_id("/api/roles", role("A"));
  const auto b = u.create_id("/api/roles", role("B"));
  // The roles are given as b, a, against their order of creation, so the checks can tell the
  // project's own order from the order of the roles.
  const auto both = u.create_id("/api/projects", {{"name", "Both"},
                                                  {"description", "long text"},
                                                  {"roleIds", {b, a}},
                                                  {"isPaused", true},
                                                  {"startedAt", "2026-03-01"},
                                                  {"completedAt", nullptr}});
  const auto only_a = u.create_id("/api/projects", {{"name", "Only A"}, {"roleIds", {a}}, {"startedAt", "2026-03-02"}});
  u.create("/api/projects", {{"name", "No role"}, {"roleIds", json::array()}, {"startedAt", "2026-03-02"}});

  auto roles = u.get("/api/roles");
  // Ends the test here if the count is wrong, since the at() calls below would throw on a shorter
  // list.
  ASSERT_EQ(roles.as_array().size(), 2u);
  // A project with two roles appears under both of them, and the one without a role appears under
  // neither.
  EXPECT_EQ(ids_of(roles.at(0).at("projects")), (std::vector<std::string>{both, only_a}));
  EXPECT_EQ(ids_of(roles.at(1).at("projects")), std::vector<std::string>{both});
  // The summary leaves out the description, though the project has one, and lists all of its
  // roles, not just the one it is shown under.
  EXPECT_EQ(roles.at(1).at("projects").at(0), (json::value{{"id", both},
                                                           {"name", "Both"},
                                                           {"roleIds", {b, a}},
                                                           {"isPaused", true},
                                                           {"startedAt", "2026-03-01"},
                                                           {"completedAt", nullptr},
                                                           {"sortOrder", 0}}));

  // The answers of create and update carry them too; a project in the trash is left out.
  u.del("/api/projects/" + both);
  EXPECT_EQ(ids_of(u.put("/api/roles/" + a, role("A")).at("projects")), std::vector<std::string>{only_a});
  // B had just the deleted project, so its list is now empty, not missing.
  EXPECT_EQ(u.get("/api/roles").at(1).at("projects"), json::array());
}

// A role takes into the trash the tasks and projects it alone holds, its goals and dreams, and the tasks and
// notes of those projects; what also serves another role stays, without the deleted role.
TEST_F(Roles, DeleteTakesWhatHangsOnTheRoleAlone) {
  auto u = new_user();
  const auto a = u.create_id("/api/roles", role("A"));
  const auto b = u.create_id("/api/roles", role("B"));
  // The first project hangs on A alone and must go with it; the second also has B and must stay.
  const auto p_only_a = u.create_id("/api/projects", {{"name", "Only A"}, {"roleIds", {a}}});
  const auto p_shared = u.create_id("/api/projects", {{"name", "Shared"}, {"roleIds", {a, b}}});
  // Adds a task to one fixed week. Its first role also becomes its lifeRoleId, or null when no
  // role is given.
  const auto task = [&](const std::string& text, json::array roles, json::value project) {
    return u.create_id("/api/weeks/2026-03-02/goals", {{"text", text},
                                                       {"roleIds", roles},
                                                       {"lifeRoleId", roles.empty() ? json::value() : roles.at(0)},
                                                       {"projectId", project}});
  };
  const auto t_only_a = task("only A", {a}, nullptr);
  // A is this task's lifeRoleId as well as one of its two roles, and still B is enough to keep the
  // task.
  const auto t_shared = task("A and B", {a, b}, nullptr);
  // Its one role is B, but its project goes with A. The project decides here, so the task goes
  // too.
  const auto t_in_project = task("in Only A, role B", {b}, json::value(p_only_a));
  const auto t_other = task("only B", {b}, nullptr);
  const auto goal_a = u.create_id("/api/ambitions", {{"title", "Goal of A"}, {"stage", 1}, {"lifeRoleId", a}});
  const auto dream_b = u.create_id("/api/ambitions", {{"title", "Dream of B"}, {"stage", 0}, {"lifeRoleId", b}});
  const std::string note_in_project = "3b2f7c4e-1d2a-4c5b-9e8f-0a1b2c3d4e5f";
  // The note names no role itself, so it can reach the trash just by way of its project.
  u.create("/api/notes", {{"id", note_in_project}, {"text", "project note"}, {"lifeRoleId", nullptr},
                          {"projectId", p_only_a}, {"sortOrder", 0}, {"tagIds", json::array()}});

  u.del("/api/roles/" + a);

  EXPECT_EQ(ids_of(u.get("/api/roles")), std::vector<std::string>{b});
  auto projects = u.get("/api/projects");
  EXPECT_EQ(ids_of(projects), std::vector<std::string>{p_shared});
  EXPECT_EQ(projects.at(0).at("roleIds"), (json::array{json::value(b)})) << "the deleted role is left out";
  EXPECT_EQ(ids_of(u.get("/api/ambitions")), std::vector<std::string>{dream_b});
  EXPECT_EQ(u.get("/api/notes"), json::array());
  auto open = u.get("/api/roles/goals?closed=false");
  // Of the four tasks, the one of A alone and the one in its project are gone.
  EXPECT_EQ(ids_of(open.at("goals")), (std::vector<std::string>{t_shared, t_other}));

  // Everything came back with the role, as one trash item.
  auto trash = u.get("/api/trash");
  // A role, a project, two tasks, a goal and a note were moved, but they make up one item.
  ASSERT_EQ(trash.as_array().size(), 1u) << trash;
  EXPECT_EQ(str(trash.at(0), "kind"), "role");
  EXPECT_EQ(str(trash.at(0), "title"), "A");
  // One restore of the role has to bring all of them back; any 2xx answer will do.
  EXPECT_EQ(u.call("POST", "/api/trash/role/" + a + "/restore", json::object()).status / 100, 2);
  EXPECT_EQ(ids_of(u.get("/api/projects")).size(), 2u);
  EXPECT_EQ(ids_of(u.get("/api/ambitions")), (std::vector<std::string>{goal_a, dream_b}));
  // The tasks stand in the order they were created again, so going through the trash didn't move
  // them to the end.
  EXPECT_EQ(ids_of(u.get("/api/roles/goals?closed=false").at("goals")),
            (std::vector<std::string>{t_only_a, t_shared, t_in_project, t_other}));
  EXPECT_EQ(ids_of(u.get("/api/notes")), std::vector<std::string>{note_in_project});
}

}  // namespace
}  // namespace orbela::apitest::areas
