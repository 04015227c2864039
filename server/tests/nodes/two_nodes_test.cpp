// Two service nodes on one PostgreSQL database, one client's requests landing on either: every rule the service
// keeps holds across them. Skipped without ORBELA_TEST_POSTGRES_URL (the harness then gives both nodes the same
// database and signing secret).
#include <gtest/gtest.h>

#include <array>
#include <set>
#include <thread>

#include "tests/api/harness.hpp"
#include "tests/api/tasks_support.hpp"

namespace orbela::apitest {
namespace {

using tasks::User;

// Two nodes on one database (the harness keys databases by data directory).
class TwoNodes : public ::testing::Test {
 protected:
  // A skip here keeps the test body from running, so `start()` is not reached and both server
  // pointers stay null.
  void SetUp() override {
    if (!uses_postgres()) GTEST_SKIP() << "ORBELA_TEST_POSTGRES_URL is not set: no shared database to run on";
  }
  // Each test calls this itself, before its first use of `a_` or `b_`, because the arguments
  // differ between tests. Both nodes must get the same `data_dir`: with separate directories they
  // would not share a database and nothing below would hold.
  void start(std::vector<std::string> args = {}) {
    a_ = std::make_unique<ServerProcess>(ServerOptions{.args = args, .data_dir = dir_.path() / "data"});
    b_ = std::make_unique<ServerProcess>(ServerOptions{.args = args, .data_dir = dir_.path() / "data"});
  }
  // Declared before the servers because members are destroyed in reverse order: both processes go
  // first, the directory their data lives in last.
  TempDir dir_;
  std::unique_ptr<ServerProcess> a_, b_;
};

// Throws when the field is missing or not a string, which fails the test. Check the status first
// where an error answer is possible.
std::string text(const HttpResponse& res, const char* field) {
  return std::string(res.json().at(field).as_string());
}

TEST_F(TwoNodes, SessionsMoveBetweenNodesAndAReusedRefreshTokenEndsTheChainOnBoth) {
  start();
  auto a = a_->client(), b = b_->client();
  auto reg = a.register_account("ann@example.com", "long enough password");
  ASSERT_EQ(reg.status, 201) << reg.body;
  EXPECT_EQ(b.get("/api/me", bearer(text(reg, "token"))).status, 200) << "a token signed on one node holds on the other";

  auto login = b.login("ann@example.com", "long enough password");
  ASSERT_EQ(login.status, 200) << login.body;
  auto refreshed = a.refresh(text(login, "refreshToken"));
  ASSERT_EQ(refreshed.status, 200) << refreshed.body;
  EXPECT_EQ(b.get("/api/me", bearer(text(refreshed, "token"))).status, 200);

  auto renewed = b.refresh(text(refreshed, "refreshToken"));
  ASSERT_EQ(renewed.status, 200) << renewed.body;

  // A token rotated two renewals ago presented again, on the other node: the whole chain is revoked, everywhere.
  EXPECT_EQ(b.refresh(text(login, "refreshToken")).status, 401);
  EXPECT_EQ(a.refresh(text(renewed, "refreshToken")).status, 401);
  EXPECT_EQ(b.refresh(text(renewed, "refreshToken")).status, 401);
  // Another chain (the first session) is untouched.
  EXPECT_EQ(b.refresh(text(reg, "refreshToken")).status, 200);
}

TEST_F(TwoNodes, OneRefreshTokenPresentedOnBothAtOnceRotatesOnceIntoOnePair) {
  start();
  auto reg = a_->client().register_account("ann@example.com", "long enough password");
  ASSERT_EQ(reg.status, 201) << reg.body;
  const std::string token = text(reg, "refreshToken");
  std::array<HttpResponse, 2> answers;
  std::thread on_a([&] { answers[0] = a_->client().refresh(token); });
  std::thread on_b([&] { answers[1] = b_->client().refresh(token); });
  on_a.join();
  on_b.join();
  // Both nodes decide one after the other under the chain's lock: one rotates, the other, within the grace of
  // that rotation, answers the same replacement.
  ASSERT_EQ(answers[0].status, 200) << answers[0].body;
  ASSERT_EQ(answers[1].status, 200) << answers[1].body;
  EXPECT_EQ(text(answers[0], "refreshToken"), text(answers[1], "refreshToken"));
  auto next = b_->client().refresh(text(answers[0], "refreshToken"));
  ASSERT_EQ(next.status, 200) << next.body;
  // Once the replacement has been renewed in turn, the first token is a reuse and ends the chain on both nodes.
  EXPECT_EQ(a_->client().refresh(token).status, 401);
  EXPECT_EQ(b_->client().refresh(text(next, "refreshToken")).status, 401);
}

TEST_F(TwoNodes, ListsFetchedOnBothAtOnceCreateEachReminderTaskOnce) {
  start();
  auto ann_a = tasks::sign_up(*a_, "ann", "2026-03-04");
  // The same account seen through the other node: it reuses the token from a instead of signing up
  // again.
  User ann_b{b_->client(), ann_a.token, ann_a.today};
  const auto family = ann_a.create("/roles", {{"name", "Family"}, {"iconName", "star"}, {"color", "#3b82f6"},
                                              {"description", nullptr}, {"projects", json::array{}}});
  // Counted back from 14 March 2026, 14 days gives 28 February and 10 days gives 4 March, which is
  // the client's today. Both tasks are expected in the week of 2 March, though the first date
  // falls before it.
  json::array reminders{
      {{"id", nullptr}, {"leadDays", 14}, {"text", "Buy flowers"}, {"priority", 2}, {"sortOrder", 0}},
      {{"id", nullptr}, {"leadDays", 10}, {"text", "Book a table"}, {"priority", 0}, {"sortOrder", 0}}};
  ann_a.create("/anniversaries", {{"title", "Mum"}, {"month", 3}, {"day", 14}, {"year", 1960}, {"kind", 0},
                                  {"note", nullptr}, {"sortOrder", 0}, {"lifeRoleId", family},
                                  {"tasks", reminders}, {"hiddenYears", json::array{}}});

  std::vector<std::thread> fetches;
  for (int i = 0; i < 4; ++i) {
    for (const User* u : {&ann_a, &ann_b}) {
      // `u` is captured by value because the loop changes it; the users it points to outlive the
      // joins. Four passes over two nodes make eight competing fetches.
      fetches.emplace_back([u] { EXPECT_EQ(u->get("/weeks/2026-03-02/tasks").status, 200); });
    }
  }
  for (auto& f : fetches) f.join();

  // Read only after every fetch has finished, so a duplicate made by any of them would show as a
  // count of 2.
  auto week = ann_b.ok(ann_b.get("/weeks/2026-03-02/tasks"));
  int flowers = 0, table = 0;
  for (const auto& t : week.as_array()) {
    flowers += t.at("text").as_string() == "Buy flowers";
    table += t.at("text").as_string() == "Book a table";
  }
  EXPECT_EQ(flowers, 1);
  EXPECT_EQ(table, 1);
}

TEST_F(TwoNodes, TheSameNoteCreatedOnBothAtOnceIsStoredOnce) {
  start();
  auto ann_a = tasks::sign_up(*a_, "ann", "2026-03-04");
  User ann_b{b_->client(), ann_a.token, ann_a.today};
  const std::string id = "0b3f7a52-6c1d-4e8f-9a2b-3c4d5e6f7a8b";
  // The id is shared but the text differs, so the answers reveal which request was stored.
  auto body = [&](const char* t) {
    return json::value{{"id", id}, {"text", t}, {"lifeRoleId", nullptr}, {"projectId", nullptr}, {"sortOrder", 0}};
  };
  std::array<HttpResponse, 2> answers;
  std::thread on_a([&] { answers[0] = ann_a.call("POST", "/notes", body("from a")); });
  std::thread on_b([&] { answers[1] = ann_b.call("POST", "/notes", body("from b")); });
  on_a.join();
  on_b.join();
  // A multiset ignores which node won: one request creates (201), the other finds the note (200).
  // Two creations would give {201, 201}.
  std::multiset<int> statuses{answers[0].status, answers[1].status};
  EXPECT_EQ(statuses, (std::multiset<int>{200, 201})) << answers[0].body << " / " << answers[1].body;
  // If a wins, b must also answer "from a", not echo the text it was sent.
  EXPECT_EQ(answers[0].json(), answers[1].json()) << "both answer the one stored note";
  EXPECT_EQ(ann_a.ok(ann_a.get("/notes")).as_array().size(), 1u);
}

TEST_F(TwoNodes, FailedSignInsAreCountedAcrossNodes) {
  start({"--login-attempts", "3"});
  ASSERT_EQ(a_->client().register_account("ann@example.com", "long enough password").status, 201);
  EXPECT_EQ(a_->client().login("ann@example.com", "wrong one").status, 401);
  EXPECT_EQ(b_->client().login("ann@example.com", "wrong two").status, 401);
  // The third failure overall, but only the second on a, with one on b. Counters kept per node
  // would stay below 3 and let the next sign-in through.
  EXPECT_EQ(a_->client().login("ann@example.com", "wrong three").status, 401);
  // The limit is reached on either node, even with the right password.
  EXPECT_EQ(b_->client().login("ann@example.com", "long enough password").status, 429);
  EXPECT_EQ(a_->client().login("ann@example.com", "long enough password").status, 429);
}

}  // namespace
}  // namespace orbela::apitest
