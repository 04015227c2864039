// Goals and dreams, and week reviews, against the real service.
#include "tests/api/areas_fixture.hpp"

namespace orbela::apitest::areas {
namespace {

using Ambitions = AreasTest;
using Reviews = AreasTest;

// Checks goals, dreams and week reviews over HTTP: what the service stores, what it answers and
// what it refuses. ambition() builds a full, valid body with its optional fields null, and the
// tests change single fields of it before sending. Ambitions and Reviews are both aliases of
// AreasTest, yet they count as two suites, so each starts its own server. Each test signs up its
// own accounts and makes the records it needs, so tests don't depend on each other, but within a
// test the calls build on one another.
json::object ambition(const std::string& title, int stage) {
  return {{"title", title},       {"description", nullptr}, {"stage", stage},         {"deadline", nullptr},
          {"outcome", nullptr},   {"obstacle", nullptr},    {"plan", nullptr},        {"lifeRoleId", nullptr}};
}

// Takes a goal through create, update, list and delete, with a dream beside it that must survive
// all of it.
TEST_F(Ambitions, CreateUpdateListAndDelete) {
  auto u = new_user();
  const auto role = u.create_id("/api/roles", {{"name", "Health"}});
  auto goal = u.create("/api/ambitions", ambition(" Run a marathon ", 1));
  const auto id = str(goal, "id");
  EXPECT_EQ(str(goal, "title"), "Run a marathon");
  EXPECT_EQ(goal.at("stage"), 1);
  EXPECT_TRUE(goal.at("completedAt").is_null());
  // The time depends on the clock, so just its length is checked: ten characters for the date, one
  // for the T, eight for the time and one for the Z make 20.
  EXPECT_EQ(str(goal, "createdAt").size(), 20u) << "an ISO 8601 time: " << goal.at("createdAt");
  // An empty title is accepted here, unlike the empty name of a project or a role.
  const auto dream = u.create_id("/api/ambitions", ambition("", 0));

  auto body = ambition("Run a marathon", 1);
  body["description"] = "Autumn race";
  body["deadline"] = "2026-10-11";
  body["outcome"] = "Crossing the line";
  // Three blanks count as nothing written, so the answer below has null for the obstacle.
  body["obstacle"] = "   ";
  body["plan"] = "If it rains, then the treadmill";
  body["lifeRoleId"] = role;
  auto updated = u.put("/api/ambitions/" + id, body);
  // Comparing the whole object also catches a missing or an extra field. createdAt comes from the
  // first answer, so an update that moved it would fail here.
  EXPECT_EQ(updated, (json::value{{"id", id},
                                  {"title", "Run a marathon"},
                                  {"description", "Autumn race"},
                                  {"stage", 1},
                                  {"deadline", "2026-10-11"},
                                  {"outcome", "Crossing the line"},
                                  {"obstacle", nullptr},
                                  {"plan", "If it rains, then the treadmill"},
                                  {"lifeRoleId", role},
                                  {"createdAt", goal.at("createdAt")},
                                  {"completedAt", nullptr}}));

  EXPECT_EQ(ids_of(u.get("/api/ambitions")), (std::vector<std::string>{id, dream}));
  u.del("/api/ambitions/" + id);
  EXPECT_EQ(ids_of(u.get("/api/ambitions")), std::vector<std::string>{dream});
  // This body was accepted before the delete, so the 404 can come from the id alone.
  u.expect(404, "PUT", "/api/ambitions/" + id, body);
  u.expect(404, "DELETE", "/api/ambitions/" + id);
  auto trash = u.get("/api/trash");
  ASSERT_EQ(trash.as_array().size(), 1u) << trash;
  EXPECT_EQ(str(trash.at(0), "kind"), "ambition");
  EXPECT_EQ(str(trash.at(0), "title"), "Run a marathon");
}

// completedAt is set when a goal is completed or let go, kept while it stays finished, cleared when reopened.
TEST_F(Ambitions, CompletedAtFollowsTheStage) {
  auto u = new_user();
  const auto id = u.create_id("/api/ambitions", ambition("Learn Italian", 0));
  // Sends the full body with a new stage. Each step below starts from the stage the step before
  // left, so their order matters.
  const auto stage = [&](int s) { return u.put("/api/ambitions/" + id, ambition("Learn Italian", s)); };

  EXPECT_TRUE(stage(1).at("completedAt").is_null()) << "dream to goal";
  const auto completed = stage(2).at("completedAt");
  ASSERT_TRUE(completed.is_string()) << "completed";
  EXPECT_EQ(completed.as_string().size(), 20u);
  EXPECT_EQ(stage(3).at("completedAt"), completed) << "completed to released keeps the time";
  EXPECT_EQ(stage(3).at("completedAt"), completed) << "saved again unchanged";
  // Stages 2 and 3 count as finished, 0 and 1 as open. Going from 3 back to 1 drops the time, and
  // the next step to 3 has to set one again.
  EXPECT_TRUE(stage(1).at("completedAt").is_null()) << "reopened";
  EXPECT_TRUE(stage(3).at("completedAt").is_string()) << "let go";
  EXPECT_TRUE(stage(0).at("completedAt").is_null()) << "back to dreams";
  EXPECT_TRUE(u.create("/api/ambitions", ambition("Done already", 2)).at("completedAt").is_string());
  // A client never sets it.
  auto body = ambition("Learn Italian", 1);
  // The goal moves from stage 0 to 1 here, both open, so a time in the answer could only have come
  // from this field.
  body["completedAt"] = "2020-01-01T00:00:00Z";
  EXPECT_TRUE(u.put("/api/ambitions/" + id, body).at("completedAt").is_null());
}

TEST_F(Ambitions, RefusesBadFieldsNamingThem) {
  auto u = new_user();
  auto other = new_user();
  const auto foreign_role = other.create_id("/api/roles", {{"name", "Theirs"}});
  const auto id = u.create_id("/api/ambitions", ambition("Kept", 1));
  // Replaces one field of a valid body, so that field alone can cause the refusal.
  const auto with = [](const char* field, json::value value) {
    auto body = ambition("Ok", 1);
    body[field] = std::move(value);
    return body;
  };
  struct Case {
    json::object body;
    std::string field;
  };
  // Stages run from 0 to 3, so 4 and -1 lie just outside, and "1" is text where a number is
  // needed. Month 13 has the right form but is no date. Another user's role gets the same answer
  // as an id that is not in use.
  const Case cases[] = {
      {with("title", json::value(std::string(501, 'x'))), "title"},
      {with("title", 1), "title"},
      {with("stage", 4), "stage"},
      {with("stage", -1), "stage"},
      {with("stage", "1"), "stage"},
      {with("deadline", "2026-13-01"), "deadline"},
      {with("deadline", "soon"), "deadline"},
      {with("plan", json::value(std::string(100001, 'p'))), "plan"},
      {with("lifeRoleId", "999999"), "lifeRoleId"},
      {with("lifeRoleId", json::value(foreign_role)), "lifeRoleId"},
      {with("lifeRoleId", 5), "lifeRoleId"},
  };
  for (const auto& c : cases) {
    // Create and update must apply the same checks: 11 cases on two paths make 22 requests.
    for (const std::string& path : {std::string("/api/ambitions"), "/api/ambitions/" + id}) {
      auto res = u.call(path == "/api/ambitions" ? "POST" : "PUT", path, c.body);
      // The message is cut to 80 characters because one of the bodies holds a plan of 100001.
      EXPECT_EQ(res.status, 400) << path << " " << json::serialize(c.body).substr(0, 80);
      // rfind from position 0 tests that the message starts with the field's name. The blank after
      // it keeps a longer name from passing.
      EXPECT_EQ(res.error().rfind(c.field + " ", 0), 0u) << res.error();
    }
  }
  // Neither the refused creates nor the refused updates left a trace.
  EXPECT_EQ(ids_of(u.get("/api/ambitions")), std::vector<std::string>{id});
  EXPECT_EQ(str(u.get("/api/ambitions").at(0), "title"), "Kept");
}

TEST_F(Ambitions, IdsOfNobodyOrOfAnotherUserAreNotFound) {
  auto ann = new_user();
  auto bob = new_user();
  const auto id = ann.create_id("/api/ambitions", ambition("Ann's", 1));
  EXPECT_EQ(bob.get("/api/ambitions"), json::array());
  // Ann's real id, an unused number and a word get the same 404, so Bob can't tell from the answer
  // that Ann's goal exists.
  for (const std::string& bad : {id, std::string("777777"), std::string("goal")}) {
    EXPECT_EQ(bob.call("PUT", "/api/ambitions/" + bad, ambition("Mine", 1)).status, 404) << bad;
    EXPECT_EQ(bob.call("DELETE", "/api/ambitions/" + bad).status, 404) << bad;
  }
  EXPECT_EQ(str(ann.get("/api/ambitions").at(0), "title"), "Ann's");
}

// Reading a week that was never saved gives 200 with an empty review, not 404, so a client needs
// no special case for it.
TEST_F(Reviews, AWeekWithoutOneHasAnEmptyReview) {
  auto u = new_user();
  EXPECT_EQ(u.get("/api/reviews"), json::array());
  EXPECT_EQ(u.get("/api/reviews/2026-03-02"),
            (json::value{{"weekKey", "2026-03-02"}, {"text", ""}, {"roleRatings", json::array()}}));
  EXPECT_EQ(u.get("/api/reviews"), json::array()) << "reading an empty review stores nothing";
}

TEST_F(Reviews, OnePerWeekNewestFirst) {
  auto u = new_user();
  auto saved = u.put("/api/reviews/2026-03-02", {{"text", "Good week.\n\n- ran twice"}, {"roleRatings", json::array()}});
  EXPECT_EQ(saved, (json::value{{"weekKey", "2026-03-02"}, {"text", "Good week.\n\n- ran twice"},
                                {"roleRatings", json::array()}}));
  // The earlier week is saved second. A list in the order of first saving would put it on the
  // wrong side of the later week.
  u.put("/api/reviews/2026-02-23", {{"text", "Earlier"}, {"roleRatings", json::array()}});
  // A second PUT for the same week replaces its review, so the list below has two entries, not
  // three.
  u.put("/api/reviews/2026-03-02", {{"text", "Rewritten"}, {"roleRatings", json::array()}});

  auto list = u.get("/api/reviews");
  ASSERT_EQ(list.as_array().size(), 2u) << list;
  EXPECT_EQ(str(list.at(0), "weekKey"), "2026-03-02");
  EXPECT_EQ(str(list.at(0), "text"), "Rewritten");
  EXPECT_EQ(str(list.at(1), "weekKey"), "2026-02-23");
  EXPECT_EQ(str(u.get("/api/reviews/2026-03-02"), "text"), "Rewritten");

  // Ratings are kept as sent; a text left out keeps the saved one.
  json::array ratings{json::object{{"roleId", "1"}, {"rating", 4}}};
  auto rated = u.put("/api/reviews/2026-03-02", {{"roleRatings", ratings}});
  // This account has made no role, so the rating's roleId is not checked against the user's roles.
  EXPECT_EQ(rated.at("roleRatings"), ratings);
  EXPECT_EQ(str(rated, "text"), "Rewritten");

  auto other = new_user();
  EXPECT_EQ(str(other.get("/api/reviews/2026-03-02"), "text"), "") << "each user has their own";
}

TEST_F(Reviews, RefusesBadWeeksAndFields) {
  auto u = new_user();
  // 2026-03-04 is a Wednesday, while a week is named by its Monday. The others lack leading zeros,
  // are no date at all, or name a day February doesn't have.
  for (const char* week : {"2026-03-04", "2026-3-2", "last-week", "2026-02-30"}) {
    auto get = u.call("GET", std::string("/api/reviews/") + week);
    EXPECT_EQ(get.status, 400) << week;
    EXPECT_EQ(get.error().rfind("weekKey ", 0), 0u) << get.error();
    // The body is valid, so the refusal comes from the week.
    EXPECT_EQ(u.call("PUT", std::string("/api/reviews/") + week, json::object{{"text", "x"}}).status, 400) << week;
  }
  struct Case {
    json::object body;
    std::string field;
  };
  // The last two send a good text with bad ratings: the check at the end shows that the text isn't
  // saved on its own.
  const Case cases[] = {
      {{{"text", 5}}, "text"},
      {{{"text", std::string(100001, 'r')}}, "text"},
      {{{"text", "ok"}, {"roleRatings", "good"}}, "roleRatings"},
      {{{"text", "ok"}, {"roleRatings", json::object()}}, "roleRatings"},
  };
  for (const auto& c : cases) {
    auto res = u.call("PUT", "/api/reviews/2026-03-02", c.body);
    EXPECT_EQ(res.status, 400) << json::serialize(c.body).substr(0, 80);
    EXPECT_EQ(res.error().rfind(c.field + " ", 0), 0u) << res.error();
  }
  EXPECT_EQ(u.get("/api/reviews"), json::array());
}

}  // namespace
}  // namespace orbela::apitest::areas
