// Signed-in devices, signing out, renewal by two tabs at once and assistant keys that expire, against the real
// binary.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <future>
#include <thread>

#include "tests/api/notes_support.hpp"

namespace orbela::apitest {
namespace {

// A UTC timestamp `ahead` seconds from this machine's clock (the one the service reads).
std::string utc_in(int ahead) {
  std::time_t t = std::time(nullptr) + ahead;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char out[32];
  std::strftime(out, sizeof out, "%Y-%m-%dT%H:%M:%SZ", &tm);
  return out;
}

HttpResponse logout(const Client& c, const std::string& refresh, bool everywhere = false) {
  json::object body{{"refreshToken", refresh}};
  if (everywhere) body["everywhere"] = true;
  return c.post("/api/auth/logout", body);
}

json::value login_as(const Client& c, const std::string& agent) {
  auto res = c.request("POST", "/api/auth/login",
                       json::serialize(json::object{{"username", "ann@example.com"}, {"password", "long enough"}}),
                       {{"Content-Type", "application/json"}, {"User-Agent", agent}});
  if (res.status != 200) throw std::runtime_error("login: " + res.body);
  return res.json();
}

json::array devices(const Client& c, const json::value& session) {
  auto res = c.get("/api/me/sessions", bearer(str(session, "token")));
  if (res.status != 200) throw std::runtime_error("sessions: " + res.body);
  return res.json().as_array();
}

TEST(SignOut, LogoutEndsThatChainOnlyAndEverywhereEndsAll) {
  ServerProcess server;
  auto c = server.client();
  ASSERT_EQ(c.register_account("ann@example.com", "long enough").status, 201);
  auto laptop = login_as(c, "Laptop");
  auto phone = login_as(c, "Phone");
  auto tablet = login_as(c, "Tablet");

  // A copied refresh token stops renewing once its device signs out; the others go on.
  EXPECT_EQ(logout(c, str(laptop, "refreshToken")).status, 204);
  EXPECT_EQ(c.refresh(str(laptop, "refreshToken")).status, 401);
  auto renewed = c.refresh(str(phone, "refreshToken"));
  ASSERT_EQ(renewed.status, 200) << renewed.body;

  // An unknown or repeated token is nothing to end; a body without one is refused.
  EXPECT_EQ(logout(c, str(laptop, "refreshToken")).status, 204);
  EXPECT_EQ(logout(c, "made-up").status, 204);
  EXPECT_EQ(c.post("/api/auth/logout", json::object{}).status, 400);

  // Everywhere, from a token that has already been rotated: every chain of the account ends.
  EXPECT_EQ(logout(c, str(phone, "refreshToken"), true).status, 204);
  EXPECT_EQ(c.refresh(str(renewed.json(), "refreshToken")).status, 401);
  EXPECT_EQ(c.refresh(str(tablet, "refreshToken")).status, 401);
}

TEST(SignOut, DevicesAreListedAndSignedOutOneByOne) {
  ServerProcess server;
  auto c = server.client();
  ASSERT_EQ(c.register_account("ann@example.com", "long enough").status, 201);
  auto laptop = login_as(c, "Laptop");
  auto phone = login_as(c, "Phone");

  auto list = devices(c, laptop);
  ASSERT_EQ(list.size(), 3u);  // the sign-up's chain, the laptop's and the phone's
  EXPECT_EQ(str(list[1], "userAgent"), "Laptop");
  EXPECT_EQ(str(list[2], "userAgent"), "Phone");
  EXPECT_EQ(list[1].at("current"), json::value(true));
  EXPECT_EQ(list[2].at("current"), json::value(false));
  EXPECT_EQ(str(list[2], "createdAt"), str(list[2], "renewedAt"));
  EXPECT_EQ(str(list[1], "createdAt").size(), 20u) << "a UTC timestamp";

  // A renewal is noted with the agent that made it, and the renewed token still marks its own device.
  auto renewed = c.request("POST", "/api/auth/refresh",
                           json::serialize(json::object{{"refreshToken", str(phone, "refreshToken")}}),
                           {{"Content-Type", "application/json"}, {"User-Agent", "Phone, updated"}});
  ASSERT_EQ(renewed.status, 200) << renewed.body;
  list = devices(c, renewed.json());
  EXPECT_EQ(str(list[2], "userAgent"), "Phone, updated");
  EXPECT_EQ(list[2].at("current"), json::value(true));
  EXPECT_GE(str(list[2], "renewedAt"), str(list[2], "createdAt"));

  // Signing out the phone from the laptop: its token no longer renews, its row is gone, a second try is 404.
  const std::string phone_id = str(list[2], "id");
  EXPECT_EQ(c.request("DELETE", "/api/me/sessions/" + phone_id, "", bearer(str(laptop, "token"))).status, 204);
  EXPECT_EQ(c.refresh(str(renewed.json(), "refreshToken")).status, 401);
  EXPECT_EQ(devices(c, laptop).size(), 2u);
  EXPECT_EQ(c.request("DELETE", "/api/me/sessions/" + phone_id, "", bearer(str(laptop, "token"))).status, 404);

  // Another account neither sees nor ends these devices.
  ASSERT_EQ(c.register_account("bob@example.com", "long enough").status, 201);
  auto bob = c.login("bob@example.com", "long enough").json();
  EXPECT_EQ(devices(c, bob).size(), 2u);
  EXPECT_EQ(c.request("DELETE", "/api/me/sessions/" + str(list[1], "id"), "", bearer(str(bob, "token"))).status, 404);
  EXPECT_EQ(c.refresh(str(laptop, "refreshToken")).status, 200);
}

TEST(Renewal, TwoTabsRenewingOneTokenAtOnceGetTheSamePair) {
  ServerProcess server;
  auto c = server.client();
  auto first = c.register_account("ann@example.com", "long enough").json();
  const std::string token = str(first, "refreshToken");

  auto one = std::async(std::launch::async, [&] { return server.client().refresh(token); });
  auto two = std::async(std::launch::async, [&] { return server.client().refresh(token); });
  auto a = one.get();
  auto b = two.get();
  ASSERT_EQ(a.status, 200) << a.body;
  ASSERT_EQ(b.status, 200) << b.body;
  EXPECT_EQ(str(a.json(), "refreshToken"), str(b.json(), "refreshToken"));
  EXPECT_EQ(c.get("/api/me", bearer(str(b.json(), "token"))).status, 200);

  // The chain goes on from the shared replacement; once that has been renewed in turn, the first token is a reuse
  // again and ends the chain.
  auto next = c.refresh(str(a.json(), "refreshToken"));
  ASSERT_EQ(next.status, 200) << next.body;
  EXPECT_EQ(c.refresh(token).status, 401);
  EXPECT_EQ(c.refresh(str(next.json(), "refreshToken")).status, 401);
}

TEST(AssistantKeys, AKeyMayExpireAndIsRefusedFromThen) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  auto mcp = [&](const std::string& key) {
    return ann.client().post(
        "/api/mcp", json::object{{"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/list"}},
        {{"Authorization", "Bearer " + key}, {"Accept", "application/json, text/event-stream"}});
  };

  auto lasting = ann.expect(ann.post("/api/tokens", {{"name", "Lasting"}, {"expiresAt", "2999-01-01T10:00:00+02:00"}}), 201);
  EXPECT_EQ(str(lasting, "expiresAt"), "2999-01-01T08:00:00Z");
  auto forever = ann.expect(ann.post("/api/tokens", {{"name", "Forever"}}), 201);
  EXPECT_TRUE(forever.at("expiresAt").is_null());
  EXPECT_NE(mcp(str(lasting, "token")).status, 401);
  EXPECT_NE(mcp(str(forever, "token")).status, 401);

  // A moment already past, or no moment at all, is refused.
  for (const char* bad : {"2000-01-01T00:00:00Z", "2999-01-01", "2999-01-01T10:00:00", "soon", "2999-13-01T00:00Z"}) {
    auto res = ann.post("/api/tokens", {{"name", "Bad"}, {"expiresAt", bad}});
    EXPECT_EQ(res.status, 400) << bad;
  }

  auto list = ann.expect(ann.get("/api/tokens"), 200).as_array();
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(str(list[0], "expiresAt"), "2999-01-01T08:00:00Z");
  EXPECT_TRUE(list[1].at("expiresAt").is_null());

  // A key whose moment comes is refused from then on; the others still work.
  const std::string moment = utc_in(3);
  auto brief = ann.expect(ann.post("/api/tokens", {{"name", "Brief"}, {"expiresAt", moment}}), 201);
  while (utc_in(0) <= moment) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  auto refused = mcp(str(brief, "token"));
  EXPECT_EQ(refused.status, 401) << refused.body;
  EXPECT_EQ(refused.header("www-authenticate"), "Bearer");
  EXPECT_NE(mcp(str(forever, "token")).status, 401);
}

}  // namespace
}  // namespace orbela::apitest
