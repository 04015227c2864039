// CalDAV against the real binary: the discovery chain a client walks, who may sign in, writes with their
// conditions, and sync-collection seeing a change made through the JSON API.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/api/notes_support.hpp"

namespace orbela::apitest {
namespace {

std::string base64(const std::string& in) {
  static constexpr char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  for (; i + 2 < in.size(); i += 3) {
    unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += table[(v >> s) & 63];
  }
  if (i + 1 == in.size()) {
    unsigned v = (unsigned char)in[i] << 16;
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += table[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

Headers basic(const std::string& email, const std::string& key) {
  return {{"Authorization", "Basic " + base64(email + ":" + key)}};
}

Headers with(Headers h, const std::string& name, const std::string& value) {
  h.emplace_back(name, value);
  return h;
}

std::string propfind(const std::string& props) {
  return R"(<?xml version="1.0" encoding="utf-8"?><d:propfind xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav" xmlns:cs="http://calendarserver.org/ns/"><d:prop>)" +
         props + "</d:prop></d:propfind>";
}

std::string sync_collection(const std::string& token) {
  return R"(<d:sync-collection xmlns:d="DAV:"><d:sync-token>)" + token +
         "</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop></d:sync-collection>";
}

// The text of the first <prefix:name> element of an answer ("" when there is none).
std::string element_text(const std::string& xml, const std::string& tag) {
  auto open = xml.find("<" + tag + ">");
  if (open == std::string::npos) return "";
  open += tag.size() + 2;
  auto close = xml.find("</" + tag + ">", open);
  return xml.substr(open, close - open);
}

const std::string kEvent =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Orbela tests//EN\r\nBEGIN:VEVENT\r\nUID:dav-api-1@example.com\r\n"
    "DTSTAMP:20260304T090000Z\r\nDTSTART:20260305T100000\r\nDURATION:PT30M\r\nSUMMARY:Call the plumber\r\n"
    "END:VEVENT\r\nEND:VCALENDAR\r\n";

struct Account {
  User user;
  std::string email;
  std::string key;  // a calendar key
  std::string key_id;

  Account(const ServerProcess& server, const std::string& email)
      : user(server, email, "2026-03-04"), email(email) {
    auto made = user.expect(user.post("/api/tokens", {{"name", "Phone"}, {"scope", "calendar"}}), 201);
    key = str(made, "token");
    key_id = str(made, "id");
  }
  Headers auth() const { return basic(email, key); }
  HttpResponse dav(const std::string& method, const std::string& target, const std::string& body = "",
                   Headers extra = {}) const {
    Headers h = auth();
    h.insert(h.end(), extra.begin(), extra.end());
    return user.client().request(method, target, body, h);
  }
};

TEST(CalDav, AClientFindsTheCalendarsFromTheWellKnownAddress) {
  TempDir web;
  std::ofstream(web.path() / "index.html") << "<!doctype html><title>Orbela</title>";
  ServerProcess server(ServerOptions{.args = {"--web", web.path().string()}});
  Account ann(server, "ann@example.com");
  auto c = server.client();

  for (const char* method : {"GET", "PROPFIND"}) {
    auto moved = c.request(method, "/.well-known/caldav");
    EXPECT_EQ(moved.status, 301) << method;
    EXPECT_EQ(moved.header("location"), "/dav/") << method;
  }
  // Neither a page load under /.well-known/ nor one under /dav/ gets the app.
  for (const char* path : {"/.well-known/carddav", "/.well-known/other/thing", "/dav/elsewhere"}) {
    auto res = ann.dav("GET", path, "", {{"Accept", "text/html"}});
    EXPECT_EQ(res.status, 404) << path;
    EXPECT_EQ(res.body.find("<title>Orbela"), std::string::npos) << path;
  }

  auto options = c.request("OPTIONS", "/dav/");
  EXPECT_EQ(options.status, 200);
  EXPECT_NE(options.header("dav").find("calendar-access"), std::string::npos);

  auto root = ann.dav("PROPFIND", "/dav/", propfind("<d:current-user-principal/>"), {{"Depth", "0"}});
  ASSERT_EQ(root.status, 207) << root.body;
  std::string principal = element_text(element_text(root.body, "D:current-user-principal"), "D:href");
  EXPECT_EQ(principal, "/dav/principals/me/");

  auto me = ann.dav("PROPFIND", principal, propfind("<c:calendar-home-set/><c:calendar-user-address-set/>"), {{"Depth", "0"}});
  ASSERT_EQ(me.status, 207) << me.body;
  std::string home = element_text(element_text(me.body, "C:calendar-home-set"), "D:href");
  EXPECT_EQ(home, "/dav/calendars/");
  EXPECT_NE(me.body.find("mailto:ann@example.com"), std::string::npos) << me.body;

  auto calendars = ann.dav("PROPFIND", home, propfind("<d:resourcetype/><d:displayname/><cs:getctag/><c:supported-calendar-component-set/>"),
                           {{"Depth", "1"}});
  ASSERT_EQ(calendars.status, 207) << calendars.body;
  for (const char* part : {"<D:href>/dav/calendars/events/</D:href>", "<D:href>/dav/calendars/tasks/</D:href>",
                           "<C:calendar/>", "<C:comp name=\"VEVENT\"/>", "<C:comp name=\"VTODO\"/>", "<CS:getctag>"}) {
    EXPECT_NE(calendars.body.find(part), std::string::npos) << part << "\n" << calendars.body;
  }
  EXPECT_EQ(ann.dav("PROPFIND", home, "", {{"Depth", "infinity"}}).status, 403);
}

TEST(CalDav, OnlyAnAccountsOwnLiveCalendarKeySignsIn) {
  ServerProcess server;
  Account ann(server, "ann@example.com");
  Account bob(server, "bob@example.com");
  auto assistant = ann.user.expect(ann.user.post("/api/tokens", {{"name", "Claude"}}), 201);
  std::string access_token = str(ann.user.session(), "token");
  auto revoked = ann.user.expect(ann.user.post("/api/tokens", {{"name", "Old"}, {"scope", "calendar"}}), 201);
  ann.user.expect(ann.user.del("/api/tokens/" + str(revoked, "id")), 204);

  struct Case {
    const char* what;
    Headers headers;
    int status;
  } cases[] = {
      {"e-mail and calendar key", ann.auth(), 207},
      {"the calendar key alone", bearer(ann.key), 207},
      {"no credentials", {}, 401},
      {"a wrong key", basic(ann.email, ann.key + "x"), 401},
      {"an assistant key", basic(ann.email, str(assistant, "token")), 401},
      {"an assistant key as bearer", bearer(str(assistant, "token")), 401},
      {"the access token", bearer(access_token), 401},
      {"the access token as password", basic(ann.email, access_token), 401},
      {"the account password", basic(ann.email, "long enough password"), 401},
      {"a revoked key", basic(ann.email, str(revoked, "token")), 401},
      {"another account's key", basic(ann.email, bob.key), 401},
  };
  auto c = server.client();
  for (const auto& k : cases) {
    auto res = c.request("PROPFIND", "/dav/calendars/", "", with(k.headers, "Depth", "0"));
    EXPECT_EQ(res.status, k.status) << k.what << ": " << res.body;
    if (k.status == 401) {
      EXPECT_EQ(res.header("www-authenticate"), "Basic realm=\"Orbela\"") << k.what;
      EXPECT_EQ(res.body.find(ann.key), std::string::npos) << k.what;
    }
  }
}

TEST(CalDav, APutObjectReadsBackAndAStaleWriteIsRefused) {
  ServerProcess server;
  Account ann(server, "ann@example.com");
  Account bob(server, "bob@example.com");
  const std::string href = "/dav/calendars/events/dav-api-1.ics";
  const Headers ics = {{"Content-Type", "text/calendar; charset=utf-8"}};

  auto created = ann.dav("PUT", href, kEvent, with(ics, "If-None-Match", "*"));
  ASSERT_EQ(created.status, 201) << created.body;
  std::string etag = created.header("etag");
  ASSERT_FALSE(etag.empty());

  auto read = ann.dav("GET", href);
  ASSERT_EQ(read.status, 200) << read.body;
  EXPECT_EQ(read.header("etag"), etag);
  EXPECT_NE(read.body.find("Call the plumber"), std::string::npos) << read.body;
  EXPECT_NE(read.body.find("BEGIN:VEVENT"), std::string::npos);
  EXPECT_EQ(bob.dav("GET", href).status, 404) << "another account sees none of it";

  // The task the object became is the plan's too.
  auto week = ann.user.expect(ann.user.get("/api/weeks/2026-03-02/calendar"), 200);
  EXPECT_NE(json::serialize(week).find("Call the plumber"), std::string::npos) << json::serialize(week);

  EXPECT_EQ(ann.dav("PUT", href, kEvent, with(ics, "If-None-Match", "*")).status, 412);
  std::string changed = kEvent;
  changed.replace(changed.find("Call the plumber"), 16, "Call the plumber back");
  EXPECT_EQ(ann.dav("PUT", href, changed, with(ics, "If-Match", "\"stale\"")).status, 412);
  auto updated = ann.dav("PUT", href, changed, with(ics, "If-Match", etag));
  ASSERT_EQ(updated.status, 204) << updated.body;
  EXPECT_NE(updated.header("etag"), etag);
  EXPECT_EQ(ann.dav("DELETE", href, "", {{"If-Match", etag}}).status, 412);
  EXPECT_EQ(ann.dav("DELETE", href, "", {{"If-Match", updated.header("etag")}}).status, 204);
  EXPECT_EQ(ann.dav("GET", href).status, 404);

  auto refused = ann.dav("PUT", "/dav/calendars/tasks/x.ics", kEvent, ics);
  EXPECT_EQ(refused.status, 403);
  EXPECT_NE(refused.body.find("<C:supported-calendar-component/>"), std::string::npos) << refused.body;
}

TEST(CalDav, SyncCollectionSeesAWriteMadeThroughTheApi) {
  ServerProcess server;
  Account ann(server, "ann@example.com");
  const std::string tasks = "/dav/calendars/tasks/";

  auto first = ann.dav("REPORT", tasks, sync_collection(""), {{"Depth", "1"}});
  ASSERT_EQ(first.status, 207) << first.body;
  std::string token = element_text(first.body, "D:sync-token");
  ASSERT_FALSE(token.empty()) << first.body;

  auto unchanged = ann.dav("REPORT", tasks, sync_collection(token), {{"Depth", "1"}});
  ASSERT_EQ(unchanged.status, 207) << unchanged.body;
  EXPECT_EQ(unchanged.body.find("<D:response>"), std::string::npos) << unchanged.body;

  auto task = ann.user.expect(ann.user.post("/api/weeks/2026-03-02/goals", {{"text", "Water the plants"}}), 201);
  std::string id = str(task, "id");

  auto after = ann.dav("REPORT", tasks, sync_collection(token), {{"Depth", "1"}});
  ASSERT_EQ(after.status, 207) << after.body;
  EXPECT_NE(after.body.find("<D:href>/dav/calendars/tasks/t-" + id + ".ics</D:href>"), std::string::npos) << after.body;
  EXPECT_NE(after.body.find("<D:getetag>"), std::string::npos);
  std::string next = element_text(after.body, "D:sync-token");
  EXPECT_NE(next, token);

  auto multiget = ann.dav("REPORT", tasks,
                          R"(<c:calendar-multiget xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><d:prop><c:calendar-data/></d:prop><d:href>/dav/calendars/tasks/t-)" +
                              id + ".ics</d:href></c:calendar-multiget>",
                          {{"Depth", "1"}});
  ASSERT_EQ(multiget.status, 207);
  EXPECT_NE(multiget.body.find("Water the plants"), std::string::npos) << multiget.body;

  auto bad = ann.dav("REPORT", tasks, sync_collection("https://orbela.app/sync/not-a-token"), {{"Depth", "1"}});
  EXPECT_EQ(bad.status, 403);
  EXPECT_NE(bad.body.find("<D:valid-sync-token/>"), std::string::npos) << bad.body;
}

}  // namespace
}  // namespace orbela::apitest
