/*
 * Exercises the router with a small route table and the query reader with hand-made requests. Each
 * handler answers with its own name as a JSON string, so running the matched handler shows which
 * route was picked. The fixture rebuilds the table before each test.
 */
#include "http/router.hpp"

#include <gtest/gtest.h>

#include <boost/json.hpp>

namespace orbela::http {
namespace {

Response named(const char* name) { return json_response(Status::ok, boost::json::string(name)); }

class RouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    r.get("/api/roles", [](RequestContext&) { return named("roles"); });
    r.get("/api/roles/goals", [](RequestContext&) { return named("all role goals"); });
    r.get("/api/roles/{id}/goals", [](RequestContext&) { return named("one role's goals"); });
    r.put("/api/roles/{id}", [](RequestContext&) { return named("put role"); });
    r.del("/api/roles/{id}", [](RequestContext&) { return named("delete role"); });
    r.get("/api/weeks/{weekKey}/calendar", [](RequestContext&) { return named("calendar"); });
    r.put("/api/weeks/goals/{id}", [](RequestContext&) { return named("put goal"); });
  }
  // Gives the name of the chosen route, "405 " with the allowed methods, or "none" when the path
  // fits no route.
  std::string which(Verb v, std::string_view path) {
    auto m = r.match(v, path);
    if (!m.route) return m.allow.empty() ? "none" : "405 " + m.allow;
    Request req;
    // The values follow the member order: request, parameters, account, today, now, address. The
    // context keeps a reference, so req must outlive it.
    RequestContext ctx{req, m.params, 0, {}, 0, {}};
    return std::string(boost::json::parse(m.route->handler(ctx).body()).as_string());
  }
  Router r;
};

TEST_F(RouterTest, PicksTheMostSpecificRoute) {
  struct Case {
    Verb verb;
    const char* path;
    const char* expected;
  };
  // PUT comes before DELETE in the 405 row because methods are listed in the order their routes
  // were added.
  const Case cases[] = {
      {Verb::get, "/api/roles", "roles"},
      {Verb::get, "/api/roles/goals", "all role goals"},  // literal beats {id}
      {Verb::get, "/api/roles/12/goals", "one role's goals"},
      {Verb::put, "/api/roles/goals", "put role"},         // no literal PUT: {id} = "goals"
      {Verb::put, "/api/weeks/goals/7", "put goal"},
      {Verb::get, "/api/weeks/2026-03-02/calendar", "calendar"},
      {Verb::get, "/api/roles/", "none"},                   // an empty parameter is no match
      {Verb::get, "/api/roles/12/goals/3", "none"},
      {Verb::get, "/api/role", "none"},
      {Verb::post, "/api/roles/12", "405 PUT, DELETE"},
      {Verb::patch, "/api/roles", "405 GET"},
  };
  for (const auto& c : cases) EXPECT_EQ(which(c.verb, c.path), c.expected) << c.path;
}

TEST_F(RouterTest, DecodesParameters) {
  auto m = r.match(Verb::get, "/api/roles/a%20b/goals");
  // Without a route there are no parameters to read, so a failure ends the test here.
  ASSERT_TRUE(m.route);
  Request req;
  RequestContext ctx{req, m.params, 0, {}, 0, {}};
  EXPECT_EQ(ctx.param("id"), "a b");
  EXPECT_THROW(ctx.param("other"), std::logic_error);

  // zz are no hex digits. The route is null yet bad_path is set, which tells this case from an
  // unknown path.
  auto bad = r.match(Verb::get, "/api/roles/%zz/goals");
  EXPECT_FALSE(bad.route);
  EXPECT_TRUE(bad.bad_path);
  EXPECT_TRUE(r.match(Verb::get, "/api/roles/%00/goals").bad_path);
}

TEST(RequestQuery, ReadsDecodedParametersFromTheTarget) {
  // %26 is decoded after the pairs are split, so it joins the value of q instead of ending it;
  // #frag is cut off first, which leaves flag without a value.
  Request req{Verb::get, "/api/roles/1/goals?closed=false&tab=plan&q=a+b%26c&empty=&flag#frag", 11};
  RequestContext ctx{req, {}, 0, {}, 0, {}};
  EXPECT_EQ(ctx.query("closed"), "false");
  EXPECT_EQ(ctx.query("tab"), "plan");
  EXPECT_EQ(ctx.query("q"), "a b&c");
  EXPECT_EQ(ctx.query("empty"), "");
  EXPECT_EQ(ctx.query("flag"), "");
  EXPECT_EQ(ctx.query("missing"), std::nullopt);

  Request plain{Verb::get, "/api/roles", 11};
  // The extra parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ((RequestContext{plain, {}, 0, {}, 0, {}}.query("tab")), std::nullopt);
  Request bad{Verb::get, "/api/roles?tab=%zz", 11};
  EXPECT_THROW((RequestContext{bad, {}, 0, {}, 0, {}}.query("tab")), Error);
}

TEST_F(RouterTest, RefusesDuplicateRoutes) {
  // {other} has the same shape as the {id} already registered for GET.
  EXPECT_THROW(r.get("/api/roles/{other}/goals", [](RequestContext&) { return named("x"); }), std::logic_error);
}

}  // namespace
}  // namespace orbela::http
