// Deleting the account: the proof it asks for, and that every row of the account goes at once while another
// account keeps all of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "tests/api/account_support.hpp"
#include "tests/api/notes_support.hpp"

namespace orbela::apitest {
namespace {

// The first test fills two accounts alike, deletes one and compares the database row by row count
// and the API answers before and after. The other two cover the proof that DELETE /api/me wants:
// the password for an account that has one, a Google credential for an account made through
// Google. The first test depends on its order: fill, read the lists, count the rows, delete, count
// again. Refused requests are followed by a check that the account still works or can still be
// deleted.
const std::string kPassword = "long enough password";  // the password User signs up with
const std::string kWeek = "2026-03-02";

// Records of every kind for `u`, one more of each kind in the trash, a week review, an assistant key, feedback,
// a first start and a second signed-in device.
void fill(const ServerProcess& server, const User& u, const std::string& address) {
  // Creates one record, insists on 201 and returns its id, so that later records can link to it.
  auto make = [&](const std::string& target, const json::value& body) {
    return str(u.expect(u.post(target, body), 201), "id");
  };
  u.expect(u.post("/api/onboarding", {{"profile", {{"gender", 0}, {"birthYear", nullptr}, {"locale", "en"}}},
                                      {"roles", json::array{}}, {"tags", json::array{}}}),
           200);
  // Both rounds build the same linked set, where each record points to the role, project and tag
  // of its own round. The second set is deleted at the end of its round, which leaves one live and
  // one trashed record of each kind.
  for (const std::string n : {"1", "2"}) {
    auto role = make("/api/roles", {{"name", "role " + n}});
    auto project = make("/api/projects", {{"name", "project " + n}, {"roleIds", json::array{role}}, {"startedAt", kWeek}});
    auto tag = make("/api/tags", {{"name", "tag " + n}});
    auto task = make("/api/weeks/" + kWeek + "/goals",
                     {{"text", "task " + n}, {"roleIds", json::array{role}}, {"tagIds", json::array{tag}},
                      {"projectId", project}});
    make("/api/weeks/goals/" + task + "/bindings", {{"date", "2026-03-04"}, {"time", "09:00"}, {"durationMinutes", 30}});
    make("/api/weeks/goals/" + task + "/repeats",
         {{"kind", 0}, {"days", 1}, {"timeOfDay", "08:00"}, {"durationMinutes", 15}});
    auto ambition = make("/api/ambitions", {{"title", "goal " + n}, {"stage", 1}, {"lifeRoleId", role}});
    // The client chooses note ids, and both accounts are filled with these same two. Ann's and
    // Bob's notes therefore share ids, and a deletion that went by note id alone would also take
    // Bob's.
    std::string note = n == "1" ? "7a1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d" : "8b2c3d4e-5f60-4b7c-9d8e-0f1a2b3c4d5e";
    make("/api/notes", {{"id", note}, {"text", "note " + n}, {"lifeRoleId", role}, {"projectId", project},
                        {"tagIds", json::array{tag}}});
    // The reminder falls due 14 days before 10 March, which in 2026 is 24 February. Once that day
    // has come, a request that lists tasks or dates turns it into a task, so reading can add rows.
    auto date = make("/api/anniversaries", {{"title", "date " + n},
                                            {"month", 3},
                                            {"day", 10},
                                            {"lifeRoleId", role},
                                            {"tasks", json::array{{{"leadDays", 14}, {"text", "present " + n}}}}});
    u.expect(u.put("/api/anniversaries/" + date + "/hidden/2027"), 204);
    if (n == "2") {
      // The records that link to others go first and the role last. Each is deleted by its own
      // request, which must answer 204.
      for (const std::string& path : {"/api/notes/" + note, "/api/anniversaries/" + date, "/api/ambitions/" + ambition,
                                      "/api/weeks/goals/" + task, "/api/tags/" + tag, "/api/projects/" + project,
                                      "/api/roles/" + role}) {
        u.expect(u.del(path), 204);
      }
    }
  }
  u.expect(u.put("/api/reviews/" + kWeek, {{"text", "review"}, {"roleRatings", json::array()}}), 200);
  make("/api/tokens", {{"name", "key"}});
  u.expect(u.post("/api/feedback", {{"message", "hello"}}), 204);
  // The tokens are dropped; the login is made for the additional session rows it leaves in the
  // store.
  ASSERT_EQ(server.client().login(address, kPassword).status, 200);
}

// Takes a JSON object so that callers can write the body in braces, and serialises it because
// call() and request() are given the body as text.
std::string del_body(const json::object& body) { return json::serialize(body); }

TEST(AccountDeletion, TakesEveryRowOfTheAccountAndNoneOfAnothers) {
  // Behind a proxy on this address, so that a wrong sign-in can come from another client.
  ServerProcess server(ServerOptions{.args = {"--trusted-proxy", "127.0.0.1"}});
  User ann(server, "ann@example.com");
  User bob(server, "bob@example.com");
  fill(server, ann, "ann@example.com");
  fill(server, bob, "bob@example.com");
  // Ann also took in Bob's export, which leaves a record of that import.
  auto exported = bob.get("/api/export");
  ASSERT_EQ(exported.status, 200) << exported.body;
  // The export is sent on as the text it arrived in, without parsing it first.
  ASSERT_EQ(ann.call("POST", "/api/import", exported.body).status, 201);
  // The tables are keyed by the numeric account id, which the test reads from the access token.
  const auto ann_id = account::user_id(ann.session());
  const auto bob_id = account::user_id(bob.session());

  account::StoreView db(server.data_dir());
  // Counts one account's rows per table. The tables are found by their user_id column, so a new
  // table with that column is covered without a change here. The accounts table is added by hand
  // because its owner column is id.
  auto rows_of = [&](std::int64_t id) {
    std::map<std::string, std::int64_t> rows;
    for (const auto& t : db.owned_tables()) {
      rows[t] = db.number("SELECT count(*) FROM " + t + " WHERE user_id = " + std::to_string(id));
    }
    rows["accounts"] = db.number("SELECT count(*) FROM accounts WHERE id = " + std::to_string(id));
    return rows;
  };
  // The lists Bob sees.
  const std::vector<std::string> lists = {"/api/roles",     "/api/projects",      "/api/tags",  "/api/ambitions",
                                          "/api/reviews",   "/api/notes",         "/api/trash", "/api/anniversaries",
                                          "/api/tokens",    "/api/me/sessions",   "/api/me"};
  // Bob's answers are kept as text for the comparison after the deletion. Ann's lists are read
  // too, so that any reminder tasks of hers exist before her rows are counted.
  std::map<std::string, std::string> before;
  for (const auto& l : lists) {
    ann.expect(ann.get(l), 200);
    before[l] = bob.get(l).body;
  }
  // Taken after the reads, which may write (reminders due make their tasks).
  const auto anns = rows_of(ann_id);
  const auto bobs = rows_of(bob_id);
  // A table that was empty beforehand would pass the later check for zero without proving
  // anything. A table that is missing or has no user_id column makes at() throw, which also fails
  // the test.
  for (const char* t : {"accounts", "roles", "tasks", "bindings", "repeats", "notes", "note_tags", "anniversaries",
                        "trash", "reviews", "api_keys", "feedback", "refresh_tokens", "refresh_chains",
                        "import_digests"}) {
    EXPECT_GT(anns.at(t), 0) << t << ": the fixture fills every table";
  }

  // Someone elsewhere guessing Ann's password: where the database counts attempts, it now holds theirs under her
  // address (her own right password later clears only her own client's count).
  ASSERT_EQ(server.client()
                .request("POST", "/api/auth/login", json::serialize(json::object{{"username", "ann@example.com"},
                                                                                 {"password", "a guess"}}),
                         {{"Content-Type", "application/json"}, {"X-Forwarded-For", "203.0.113.9"}})
                .status,
            401);
  // The attempts table is not present in every store, so the checks on it run only where it
  // exists. Querying a missing table would throw.
  const auto tables = db.tables();
  const bool counts_attempts = std::find(tables.begin(), tables.end(), "attempts") != tables.end();
  // The keys begin with the address and may go on after it, so the pattern matches the counts of
  // all clients for Ann.
  const std::string anns_attempts = "SELECT count(*) FROM attempts WHERE key LIKE 'ann@example.com%'";
  if (counts_attempts) ASSERT_GT(db.number(anns_attempts), 0);

  auto res = ann.call("DELETE", "/api/me", del_body({{"password", kPassword}}));
  ASSERT_EQ(res.status, 204) << res.body;
  // The guess came from another client address, so this count reaches zero only if the deletion
  // clears the attempts for every client.
  if (counts_attempts) EXPECT_EQ(db.number(anns_attempts), 0);

  for (const auto& [table, count] : rows_of(ann_id)) EXPECT_EQ(count, 0) << table;
  // Comparing the maps checks the table names along with the counts, so a gain for Bob fails as
  // well as a loss.
  EXPECT_EQ(rows_of(bob_id), bobs);
  // Rows kept per task or role rather than per account lose none of Bob's and keep none of Ann's.
  if (std::find(tables.begin(), tables.end(), "role_members") != tables.end()) {
    EXPECT_EQ(db.number("SELECT count(*) FROM role_members WHERE task_id NOT IN (SELECT id FROM tasks)"), 0);
    EXPECT_EQ(db.number("SELECT count(*) FROM role_counts WHERE role_id NOT IN (SELECT id FROM roles)"), 0);
  }
  // Both sides are compared as parsed JSON, so the order of keys within an object does not matter.
  for (const auto& l : lists) EXPECT_EQ(bob.expect(bob.get(l), 200), json::parse(before[l])) << l;

  // Ann's access token stops working at once; her sessions cannot be renewed; the address is free again.
  auto c = server.client();
  EXPECT_EQ(ann.get("/api/me").status, 401);
  EXPECT_EQ(ann.get("/api/roles").status, 401);
  EXPECT_EQ(c.refresh(str(ann.session(), "refreshToken")).status, 401);
  EXPECT_EQ(c.login("ann@example.com", kPassword).status, 401);
  // Signing up again with the same address must succeed, and the empty lists below show that
  // nothing of the old account is attached to the new one.
  User again(server, "ann@example.com");
  EXPECT_EQ(again.expect(again.get("/api/roles"), 200), json::array{});
  EXPECT_EQ(again.expect(again.get("/api/notes"), 200), json::array{});
}

TEST(AccountDeletion, WithoutTheRightPasswordNothingGoes) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  ann.expect(ann.post("/api/roles", {{"name", "Work"}}), 201);
  struct Case {
    const char* name;
    std::string body;
    const char* field;
  };
  // The error names "password" in every row, even when only a Google credential was sent, because
  // that is the proof this account has to give.
  const Case cases[] = {
      {"wrong password", del_body({{"password", "not the password"}}), "password"},
      {"no proof at all", del_body({}), "password"},
      {"a Google credential for an account without Google", del_body({{"googleCredential", "x.y.z"}}), "password"},
  };
  for (const auto& c : cases) {
    auto res = ann.call("DELETE", "/api/me", c.body);
    ASSERT_EQ(res.status, 400) << c.name << ": " << res.body;
    EXPECT_EQ(account::field_of(res), c.field) << c.name;
  }
  // The one role made at the start is still there, and the access token still works after three
  // refusals.
  EXPECT_EQ(ann.expect(ann.get("/api/roles"), 200).as_array().size(), 1u);
  // The right password alone is not enough: without an Authorization header the request gets 401.
  EXPECT_EQ(server.client().request("DELETE", "/api/me", del_body({{"password", kPassword}}),
                                    {{"Content-Type", "application/json"}}).status,
            401);
}

TEST(AccountDeletion, AGoogleOnlyAccountConfirmsWithAFreshGoogleSignIn) {
  const std::string client_id = "1234-test.apps.googleusercontent.com";
  TempDir dir;
  testing::TestKeyPair key("test-key-1");
  // The key file has to be complete before the server is started with its path. The temporary
  // stream closes it at the end of this statement.
  std::ofstream(dir.path() / "jwks.json") << key.jwks();
  ServerProcess server(ServerOptions{
      .args = {"--google-client-id", client_id, "--google-jwks", (dir.path() / "jwks.json").string()}});
  auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  // Signs a credential for any subject with the key the server was given. All credentials in the
  // test are built from the same moment.
  auto credential = [&](const std::string& sub, const std::string& email) {
    return key.sign(testing::google_claims(client_id, sub, email, now.count()));
  };
  auto c = server.client();
  auto session = c.post("/api/auth/google", {{"credential", credential("sub-1", "gina@example.com")}});
  ASSERT_EQ(session.status, 200) << session.body;
  // Hal has to exist for the second refusal below: his credential is valid and belongs to a real
  // account, only not to the one being deleted.
  ASSERT_EQ(c.post("/api/auth/google", {{"credential", credential("sub-2", "hal@example.com")}}).status, 200);
  Headers as_gina = {{"Authorization", "Bearer " + str(session.json(), "token")}, {"Content-Type", "application/json"}};

  struct Case {
    const char* name;
    std::string body;
    const char* field;
  };
  // This mirrors the password account: whatever was sent, the error names "googleCredential", the
  // proof this account can give.
  const Case refused[] = {
      {"a password, which the account has not", del_body({{"password", "anything at all"}}), "googleCredential"},
      {"another Google account", del_body({{"googleCredential", credential("sub-2", "hal@example.com")}}),
       "googleCredential"},
      {"a credential that does not hold", del_body({{"googleCredential", "x.y.z"}}), "googleCredential"},
      {"no proof at all", del_body({}), "googleCredential"},
  };
  for (const auto& r : refused) {
    auto res = c.request("DELETE", "/api/me", r.body, as_gina);
    ASSERT_EQ(res.status, 400) << r.name << ": " << res.body;
    EXPECT_EQ(account::field_of(res), r.field) << r.name;
  }
  // Only the subject and address differ from the refused credential of Hal, so this shows that the
  // match with the signed-in account decides.
  auto res = c.request("DELETE", "/api/me", del_body({{"googleCredential", credential("sub-1", "gina@example.com")}}),
                       as_gina);
  ASSERT_EQ(res.status, 204) << res.body;
  EXPECT_EQ(c.get("/api/me", as_gina).status, 401);
  // Signing in with Google again starts a new, empty account; the other Google account is untouched.
  auto fresh = c.post("/api/auth/google", {{"credential", credential("sub-1", "gina@example.com")}});
  ASSERT_EQ(fresh.status, 200);
  // The first start has not been done, which tells a new account from the old one coming back.
  EXPECT_TRUE(fresh.json().at("onboardedAt").is_null());
  EXPECT_EQ(c.post("/api/auth/google", {{"credential", credential("sub-2", "hal@example.com")}}).status, 200);
}

}  // namespace
}  // namespace orbela::apitest
