#include "dav/handler.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace orbela::dav {
namespace {

using app::CalendarCollection;
using app::CalendarObject;
using app::CalendarRefusal;
namespace bhttp = boost::beast::http;

constexpr std::int64_t kNow = 1799000000;  // 2027-01-03 (a fixed clock)

// Ann (user 1) signs in with "ann@example.com" and "ann-key"; Bob (user 2) with "bob@example.com" and "bob-key".
class FakeCalendars : public app::CalendarOperations {
 public:
  std::map<std::string, CalendarObject> events{
      {"b-1.ics", {"b-1.ics", "\"e1\"", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:one@orbela\r\nSUMMARY:Plan <week> & more\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"}},
      {"a b.ics", {"a b.ics", "\"e2\"", "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:two@orb\r\n ela\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"}},
  };
  std::map<std::string, CalendarObject> tasks{
      {"t-5.ics", {"t-5.ics", "\"t5\"", "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:t5\r\nEND:VTODO\r\nEND:VCALENDAR\r\n"}},
  };
  std::optional<app::Error> sign_in_error;
  Write next_write{CalendarRefusal::none, "", true, CalendarObject{"b-1.ics", "\"new\"", ""}};

  // What the last calls were given.
  mutable std::optional<std::optional<app::CalendarRange>> last_range;
  std::int64_t last_user = 0;
  std::string last_name, last_text;
  std::optional<std::string> last_if_match;
  bool last_none_match = false;
  domain::Date last_today;

  app::Result<std::int64_t> sign_in(std::string_view email, std::string_view key, std::int64_t now) const override {
    if (sign_in_error) return app::fail(*sign_in_error);
    if (now != kNow) return app::fail(app::Error::internal("clock"));
    if (email == "ann@example.com" && key == "ann-key") return 1;
    if (email == "bob@example.com" && key == "bob-key") return 2;
    return app::fail(app::Error{app::Error::Kind::unauthorized, "", "No."});
  }
  app::Result<std::int64_t> sign_in_key(std::string_view key, std::int64_t) const override {
    if (key == "ann-key") return 1;
    return app::fail(app::Error{app::Error::Kind::unauthorized, "", "No."});
  }
  app::Result<app::CalendarState> state(std::int64_t, CalendarCollection c) const override {
    bool ev = c == CalendarCollection::events;
    return app::CalendarState{ev ? "https://orbela.app/sync/e7" : "https://orbela.app/sync/t7", ev ? "ctag-e7" : "ctag-t7",
                              ev ? "Week & plan" : "Tasks", "#336699FF"};
  }
  const std::map<std::string, CalendarObject>& of(CalendarCollection c) const {
    return c == CalendarCollection::events ? events : tasks;
  }
  app::Result<std::vector<CalendarObject>> objects(std::int64_t, CalendarCollection c,
                                                   const std::optional<app::CalendarRange>& range) const override {
    last_range = range;
    std::vector<CalendarObject> out;
    for (const auto& [name, o] : of(c)) out.push_back(o);
    return out;
  }
  app::Result<std::vector<CalendarObject>> expanded_objects(std::int64_t user, CalendarCollection c,
                                                            const std::optional<app::CalendarRange>& range,
                                                            const app::CalendarRange&) const override {
    return objects(user, c, range);
  }
  app::Result<std::optional<CalendarObject>> object(std::int64_t user, CalendarCollection c,
                                                    std::string_view name) const override {
    if (user != 1) return std::optional<CalendarObject>();
    auto it = of(c).find(std::string(name));
    if (it == of(c).end()) return std::optional<CalendarObject>();
    return std::optional<CalendarObject>(it->second);
  }
  app::Result<app::CalendarChanges> changes_since(std::int64_t, CalendarCollection c,
                                                  std::string_view token) const override {
    if (c == CalendarCollection::events && token == "https://orbela.app/sync/e3") {
      return app::CalendarChanges{{events.at("b-1.ics")}, {"r-9.ics"}, "https://orbela.app/sync/e7"};
    }
    return app::fail(app::Error::invalid("sync-token", "That sync token is unknown."));
  }
  app::Result<Write> put(std::int64_t user, CalendarCollection, std::string_view name, std::string_view text,
                         const std::optional<std::string>& if_match, bool if_none_match_any, domain::Date today) override {
    last_user = user;
    last_name = name;
    last_text = text;
    last_if_match = if_match;
    last_none_match = if_none_match_any;
    last_today = today;
    return next_write;
  }
  app::Result<Write> remove(std::int64_t user, CalendarCollection, std::string_view name,
                            const std::optional<std::string>& if_match, domain::Date today) override {
    last_user = user;
    last_name = name;
    last_if_match = if_match;
    last_today = today;
    Write w = next_write;
    w.created = false;
    return w;
  }
};

constexpr const char* kAnn = "Basic YW5uQGV4YW1wbGUuY29tOmFubi1rZXk=";  // ann@example.com:ann-key

http::Request request(http::Verb verb, std::string target, std::string body = "",
                      std::vector<std::pair<std::string, std::string>> headers = {{"Authorization", kAnn}}) {
  http::Request req{verb, target, 11};
  for (auto& [k, v] : headers) req.set(k, v);
  req.body() = std::move(body);
  return req;
}

struct Fixture : ::testing::Test {
  FakeCalendars calendars;
  Handler handler{calendars, [] { return kNow; }};
  http::Response run(http::Request req) {
    req.prepare_payload();
    return handler.handle(req);
  }
};

using DavHandler = Fixture;

std::string propfind(std::string props) {
  return R"(<?xml version="1.0" encoding="utf-8"?><D:propfind xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav" xmlns:CS="http://calendarserver.org/ns/" xmlns:A="http://apple.com/ns/ical/"><D:prop>)" +
         props + "</D:prop></D:propfind>";
}

TEST_F(DavHandler, AnswersDiscoveryAndPropertyRequests) {
  using V = http::Verb;
  const std::string laughs = R"(<?xml version="1.0"?><!DOCTYPE l [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;">]><D:propfind xmlns:D="DAV:"><D:prop><D:displayname>&b;</D:displayname></D:prop></D:propfind>)";
  struct Case {
    const char* what;
    V verb;
    std::string target;
    std::string depth;  // "" for none
    std::string body;
    unsigned status;
    std::vector<std::string> present;
    std::vector<std::string> absent = {};
  } cases[] = {
      {"the root names the principal", V::propfind, "/dav/", "0", propfind("<D:current-user-principal/>"), 207,
       {"<D:href>/dav/</D:href>", "<D:current-user-principal><D:href>/dav/principals/me/</D:href></D:current-user-principal>",
        "HTTP/1.1 200 OK"},
       {"404 Not Found"}},
      {"the principal names the home and the address", V::propfind, "/dav/principals/me/", "0",
       propfind("<C:calendar-home-set/><C:calendar-user-address-set/><D:principal-URL/><D:resourcetype/>"), 207,
       {"<C:calendar-home-set><D:href>/dav/calendars/</D:href>", "<D:href>mailto:ann@example.com</D:href>",
        "<D:principal-URL><D:href>/dav/principals/me/</D:href>", "<D:collection/><D:principal/>"}},
      {"the home lists the two calendars", V::propfind, "/dav/calendars", "1",
       propfind("<D:resourcetype/><D:displayname/><C:supported-calendar-component-set/>"), 207,
       {"<D:href>/dav/calendars/</D:href>", "<D:href>/dav/calendars/events/</D:href>",
        "<D:href>/dav/calendars/tasks/</D:href>", "<D:collection/><C:calendar/>", "<D:displayname>Week &amp; plan</D:displayname>",
        "<C:comp name=\"VEVENT\"/>", "<C:comp name=\"VTODO\"/>"}},
      {"a calendar's own properties, and 404 for an unknown one", V::propfind, "/dav/calendars/events/", "0",
       propfind("<CS:getctag/><D:sync-token/><A:calendar-color/><C:supported-calendar-data/><D:supported-report-set/>"
                "<D:current-user-privilege-set/><D:owner/><Z:nothing xmlns:Z=\"urn:z\"/>"),
       207,
       {"<CS:getctag>ctag-e7</CS:getctag>", "<D:sync-token>https://orbela.app/sync/e7</D:sync-token>",
        "<ICAL:calendar-color>#336699FF</ICAL:calendar-color>", "content-type=\"text/calendar\" version=\"2.0\"",
        "<C:calendar-multiget/>", "<D:sync-collection/>", "<C:calendar-query/>", "<D:write-content/>",
        "<D:owner><D:href>/dav/principals/me/</D:href></D:owner>",
        "<D:prop><X:nothing xmlns:X=\"urn:z\"/></D:prop><D:status>HTTP/1.1 404 Not Found</D:status>"}},
      {"depth 1 of a calendar lists its objects with encoded hrefs", V::propfind, "/dav/calendars/events/", "1",
       propfind("<D:getetag/><D:getcontenttype/>"), 207,
       {"<D:href>/dav/calendars/events/a%20b.ics</D:href>", "<D:href>/dav/calendars/events/b-1.ics</D:href>",
        "<D:getetag>&quot;e1&quot;</D:getetag>", "component=vevent"}},
      {"an object", V::propfind, "/dav/calendars/tasks/t-5.ics", "0", propfind("<D:getetag/><C:calendar-data/>"), 207,
       {"<D:getetag>&quot;t5&quot;</D:getetag>", "BEGIN:VTODO"}},
      {"an empty body is allprop, without calendar data", V::propfind, "/dav/calendars/events/b-1.ics", "0", "", 207,
       {"<D:getetag>", "<D:resourcetype/>", "<D:getcontentlength>"}, {"BEGIN:VCALENDAR", "404"}},
      {"allprop", V::propfind, "/dav/calendars/tasks/", "0",
       R"(<D:propfind xmlns:D="DAV:"><D:allprop/></D:propfind>)", 207, {"<CS:getctag>ctag-t7</CS:getctag>", "<D:displayname>Tasks</D:displayname>"}},
      {"propname", V::propfind, "/dav/calendars/tasks/", "0",
       R"(<D:propfind xmlns:D="DAV:"><D:propname/></D:propfind>)", 207, {"<CS:getctag/>", "<D:sync-token/>"}, {"ctag-t7"}},
      {"depth infinity", V::propfind, "/dav/calendars/", "infinity", "", 403, {"<D:propfind-finite-depth/>"}},
      {"no depth means infinity", V::propfind, "/dav/calendars/", "", "", 403, {"<D:propfind-finite-depth/>"}},
      {"malformed XML", V::propfind, "/dav/", "0", "<D:propfind xmlns:D=\"DAV:\">", 400, {}},
      {"entity expansion", V::propfind, "/dav/", "0", laughs, 400, {}, {"aaaa"}},
      {"another element", V::propfind, "/dav/", "0", "<D:prop xmlns:D=\"DAV:\"/>", 400, {}},
      {"an object that is not there", V::propfind, "/dav/calendars/events/nope.ics", "0", "", 404, {}},
      {"an unknown calendar", V::propfind, "/dav/calendars/journal/", "0", "", 404, {}},
      {"an unknown path", V::propfind, "/dav/elsewhere/", "0", "", 404, {}},
      {"a path below an object", V::get, "/dav/calendars/events/b-1.ics/x", "", "", 404, {}},
      {"a calendar cannot be made", V::mkcalendar, "/dav/calendars/work/", "", "", 403, {"Orbela has two calendars"}},
      {"objects are not moved", V::move, "/dav/calendars/events/b-1.ics", "", "", 403, {}},
      {"properties are not set", V::proppatch, "/dav/calendars/events/", "",
       R"(<D:propertyupdate xmlns:D="DAV:" xmlns:A="http://apple.com/ns/ical/"><D:set><D:prop><D:displayname>X</D:displayname><A:calendar-color>#FF0000</A:calendar-color></D:prop></D:set></D:propertyupdate>)",
       207, {"<D:displayname/>", "<ICAL:calendar-color/>", "HTTP/1.1 403 Forbidden"}},
  };
  for (const auto& c : cases) {
    auto req = request(c.verb, c.target, c.body);
    if (!c.depth.empty()) req.set("Depth", c.depth);
    auto res = run(std::move(req));
    EXPECT_EQ(res.result_int(), c.status) << c.what << "\n" << res.body();
    for (const auto& s : c.present) EXPECT_NE(res.body().find(s), std::string::npos) << c.what << ": " << s << "\n" << res.body();
    for (const auto& s : c.absent) EXPECT_EQ(res.body().find(s), std::string::npos) << c.what << ": " << s;
  }
}

TEST_F(DavHandler, SignsInWithBasicOrABearerCalendarKeyOnly) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> headers;
    unsigned status;
  } cases[] = {
      {"Basic", {{"Authorization", kAnn}}, 207},
      {"bearer calendar key", {{"Authorization", "Bearer ann-key"}}, 207},
      {"no credentials", {}, 401},
      {"wrong key", {{"Authorization", "Basic YW5uQGV4YW1wbGUuY29tOndyb25n"}}, 401},       // ann@example.com:wrong
      {"another account's key", {{"Authorization", "Basic YW5uQGV4YW1wbGUuY29tOmJvYi1rZXk="}}, 401},  // …:bob-key
      {"not base64", {{"Authorization", "Basic ***"}}, 401},
      {"no colon", {{"Authorization", "Basic YW5u"}}, 401},
      {"another scheme", {{"Authorization", "Digest ann-key"}}, 401},
      {"an unknown bearer", {{"Authorization", "Bearer eyJhbGciOiJIUzI1NiJ9.e30.x"}}, 401},
  };
  for (const auto& c : cases) {
    auto req = request(http::Verb::propfind, "/dav/", "", c.headers);
    req.set("Depth", "0");
    auto res = run(std::move(req));
    EXPECT_EQ(res.result_int(), c.status) << c.what;
    if (c.status == 401) {
      EXPECT_EQ(res[bhttp::field::www_authenticate], "Basic realm=\"Orbela\"") << c.what;
      for (const char* secret : {"ann-key", "bob-key", "wrong", "YW5u"}) {
        EXPECT_EQ(res.body().find(secret), std::string::npos) << c.what;
      }
    }
  }

  calendars.sign_in_error = app::Error{app::Error::Kind::rate_limited, "", "Too many.", 30};
  auto limited = run(request(http::Verb::propfind, "/dav/"));
  EXPECT_EQ(limited.result_int(), 429);
  EXPECT_EQ(limited[bhttp::field::retry_after], "30");
}

TEST_F(DavHandler, AnswersOptionsAndTheWellKnownAddressWithoutSigningIn) {
  for (auto verb : {http::Verb::get, http::Verb::propfind}) {
    auto res = run(request(verb, "/.well-known/caldav", "", {}));
    EXPECT_EQ(res.result_int(), 301);
    EXPECT_EQ(res[bhttp::field::location], "/dav/");
  }
  auto options = run(request(http::Verb::options, "/dav/calendars/events/", "", {}));
  EXPECT_EQ(options.result_int(), 200);
  EXPECT_NE(options["DAV"].find("calendar-access"), std::string_view::npos);
  EXPECT_NE(options[bhttp::field::allow].find("REPORT"), std::string_view::npos);
}

TEST_F(DavHandler, ReportsQueryMultigetAndSyncCollection) {
  const std::string multiget = R"(<C:calendar-multiget xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:prop><D:getetag/><C:calendar-data/></D:prop>
<D:href>/dav/calendars/events/b-1.ics</D:href><D:href>http://127.0.0.1:8080/dav/calendars/events/a%20b.ics</D:href><D:href>/dav/calendars/events/gone.ics</D:href></C:calendar-multiget>)";
  auto query = [](std::string comp, std::string inner) {
    return R"(<C:calendar-query xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav"><D:prop><D:getetag/></D:prop><C:filter><C:comp-filter name="VCALENDAR"><C:comp-filter name=")" +
           comp + "\">" + inner + "</C:comp-filter></C:comp-filter></C:filter></C:calendar-query>";
  };
  auto sync = [](std::string token) {
    return R"(<D:sync-collection xmlns:D="DAV:"><D:sync-token>)" + token +
           "</D:sync-token><D:sync-level>1</D:sync-level><D:prop><D:getetag/></D:prop></D:sync-collection>";
  };
  using D = domain::Date;
  struct Case {
    const char* what;
    std::string target;
    std::string body;
    unsigned status;
    std::vector<std::string> present;
    std::vector<std::string> absent;
    std::optional<std::optional<app::CalendarRange>> range = std::nullopt;  // what objects() is asked for
  } cases[] = {
      {"multiget", "/dav/calendars/events/", multiget, 207,
       {"<D:href>/dav/calendars/events/b-1.ics</D:href>", "SUMMARY:Plan &lt;week&gt; &amp; more",
        "<D:href>/dav/calendars/events/a%20b.ics</D:href>",
        "<D:response><D:href>/dav/calendars/events/gone.ics</D:href><D:status>HTTP/1.1 404 Not Found</D:status>"},
       {}},
      {"a week's events", "/dav/calendars/events/",
       query("VEVENT", R"(<C:time-range start="20270104T000000Z" end="20270111T000000Z"/>)"), 207,
       {"b-1.ics", "a%20b.ics"}, {}, app::CalendarRange{*D::fromCivil(2027, 1, 4), *D::fromCivil(2027, 1, 11)}},
      {"an end past midnight takes its whole day", "/dav/calendars/events/",
       query("VEVENT", R"(<C:time-range start="20270104T230000Z" end="20270105T010000Z"/>)"), 207, {}, {},
       app::CalendarRange{*D::fromCivil(2027, 1, 4), *D::fromCivil(2027, 1, 6)}},
      {"no range is every object", "/dav/calendars/tasks/", query("VTODO", ""), 207, {"t-5.ics"}, {},
       std::optional<app::CalendarRange>()},
      {"tasks are not events", "/dav/calendars/events/", query("VTODO", ""), 207, {}, {"b-1.ics", "a%20b.ics"}},
      {"a UID, matched across a folded line", "/dav/calendars/events/",
       query("VEVENT", R"(<C:prop-filter name="UID"><C:text-match collation="i;octet">two@orbela</C:text-match></C:prop-filter>)"),
       207, {"a%20b.ics"}, {"b-1.ics"}},
      {"a bad time", "/dav/calendars/events/", query("VEVENT", R"(<C:time-range start="tomorrow"/>)"), 403,
       {"<C:valid-filter/>"}, {}},
      {"a first sync", "/dav/calendars/events/", sync(""), 207,
       {"b-1.ics", "a%20b.ics", "<D:sync-token>https://orbela.app/sync/e7</D:sync-token>"}, {}},
      {"a sync since a token", "/dav/calendars/events/", sync("https://orbela.app/sync/e3"), 207,
       {"<D:href>/dav/calendars/events/b-1.ics</D:href><D:propstat><D:prop><D:getetag>&quot;e1&quot;",
        "<D:response><D:href>/dav/calendars/events/r-9.ics</D:href><D:status>HTTP/1.1 404 Not Found</D:status>",
        "<D:sync-token>https://orbela.app/sync/e7</D:sync-token>"},
       {"a%20b.ics"}},
      {"an unknown token", "/dav/calendars/events/", sync("https://orbela.app/sync/zz"), 403, {"<D:valid-sync-token/>"}, {}},
      {"sync of the home", "/dav/calendars/", sync(""), 403, {"<D:supported-report/>"}, {}},
      {"an unknown report", "/dav/calendars/events/", R"(<D:expand-property xmlns:D="DAV:"/>)", 403, {"<D:supported-report/>"}, {}},
  };
  for (const auto& c : cases) {
    calendars.last_range.reset();
    auto req = request(http::Verb::report, c.target, c.body);
    req.set("Depth", "1");
    auto res = run(std::move(req));
    EXPECT_EQ(res.result_int(), c.status) << c.what << "\n" << res.body();
    for (const auto& s : c.present) EXPECT_NE(res.body().find(s), std::string::npos) << c.what << ": " << s << "\n" << res.body();
    for (const auto& s : c.absent) EXPECT_EQ(res.body().find(s), std::string::npos) << c.what << ": " << s;
    if (c.range) {
      ASSERT_TRUE(calendars.last_range) << c.what;
      ASSERT_EQ(calendars.last_range->has_value(), c.range->has_value()) << c.what;
      if (c.range->has_value()) {
        EXPECT_EQ((*calendars.last_range)->from, (*c.range)->from) << c.what;
        EXPECT_EQ((*calendars.last_range)->to, (*c.range)->to) << c.what;
      }
    }
  }
}

TEST_F(DavHandler, WritesPassTheirConditionsAndAnswerRefusalsAsPreconditions) {
  const std::string ics = "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n";
  auto put = request(http::Verb::put, "/dav/calendars/events/new%20one.ics", ics,
                     {{"Authorization", kAnn}, {"Content-Type", "text/calendar; charset=utf-8"}, {"If-None-Match", "*"}});
  auto created = run(put);
  EXPECT_EQ(created.result_int(), 201);
  EXPECT_EQ(created[bhttp::field::etag], "\"new\"");
  EXPECT_EQ(calendars.last_user, 1);
  EXPECT_EQ(calendars.last_name, "new one.ics");
  EXPECT_EQ(calendars.last_text, ics);
  EXPECT_FALSE(calendars.last_if_match);
  EXPECT_TRUE(calendars.last_none_match);
  EXPECT_EQ(calendars.last_today, *domain::Date::fromCivil(2027, 1, 3));

  calendars.next_write.created = false;
  auto changed = run(request(http::Verb::put, "/dav/calendars/events/b-1.ics", ics,
                             {{"Authorization", kAnn}, {"If-Match", "\"e1\""}}));
  EXPECT_EQ(changed.result_int(), 204);
  EXPECT_EQ(changed[bhttp::field::etag], "\"new\"");
  EXPECT_EQ(calendars.last_if_match, "\"e1\"");
  EXPECT_FALSE(calendars.last_none_match);

  struct Case {
    CalendarRefusal refusal;
    unsigned status;
    std::string element;
  } cases[] = {
      {CalendarRefusal::stale, 412, ""},
      {CalendarRefusal::unsupported_data, 403, "<C:supported-calendar-data/>"},
      {CalendarRefusal::unsupported_component, 403, "<C:supported-calendar-component/>"},
      {CalendarRefusal::not_representable, 403, "<C:valid-calendar-object-resource/>"},
      {CalendarRefusal::uid_conflict, 403, "<C:no-uid-conflict/>"},
  };
  for (const auto& c : cases) {
    calendars.next_write = {c.refusal, "Refused because of reasons.", false, std::nullopt};
    for (auto verb : {http::Verb::put, http::Verb::delete_}) {
      if (verb == http::Verb::delete_ && c.refusal != CalendarRefusal::stale) continue;
      auto res = run(request(verb, "/dav/calendars/events/b-1.ics", ics, {{"Authorization", kAnn}, {"If-Match", "\"old\""}}));
      EXPECT_EQ(res.result_int(), c.status) << c.element;
      EXPECT_NE(res.body().find(c.element), std::string::npos) << res.body();
      EXPECT_NE(res.body().find("Refused because of reasons."), std::string::npos) << res.body();
      EXPECT_EQ(calendars.last_if_match, "\"old\"");
    }
  }

  calendars.next_write = {CalendarRefusal::none, "", false, std::nullopt};
  EXPECT_EQ(run(request(http::Verb::delete_, "/dav/calendars/tasks/t-5.ics")).result_int(), 204);
  EXPECT_EQ(calendars.last_name, "t-5.ics");
  auto json = run(request(http::Verb::put, "/dav/calendars/events/x.ics", "{}",
                          {{"Authorization", kAnn}, {"Content-Type", "application/json"}}));
  EXPECT_EQ(json.result_int(), 403);
  EXPECT_NE(json.body().find("<C:supported-calendar-data/>"), std::string::npos);
  EXPECT_EQ(run(request(http::Verb::put, "/dav/calendars/events/", ics)).result_int(), 405);
  EXPECT_EQ(run(request(http::Verb::delete_, "/dav/calendars/events/")).result_int(), 403);
}

TEST_F(DavHandler, GetsAnObjectWithItsTag) {
  auto res = run(request(http::Verb::get, "/dav/calendars/events/a%20b.ics"));
  EXPECT_EQ(res.result_int(), 200);
  EXPECT_EQ(res[bhttp::field::etag], "\"e2\"");
  EXPECT_EQ(res[bhttp::field::content_type], "text/calendar; charset=utf-8");
  EXPECT_EQ(res.body(), calendars.events.at("a b.ics").text);
  auto same = run(request(http::Verb::get, "/dav/calendars/events/a%20b.ics", "",
                          {{"Authorization", kAnn}, {"If-None-Match", "\"e2\""}}));
  EXPECT_EQ(same.result_int(), 304);
  EXPECT_EQ(run(request(http::Verb::get, "/dav/calendars/events/nope.ics")).result_int(), 404);
  // Bob's key opens Bob's account, which has none of Ann's objects.
  EXPECT_EQ(run(request(http::Verb::get, "/dav/calendars/events/b-1.ics", "",
                        {{"Authorization", "Basic Ym9iQGV4YW1wbGUuY29tOmJvYi1rZXk="}}))
                .result_int(),
            404);
  EXPECT_EQ(run(request(http::Verb::get, "/dav/calendars/events/%zz.ics")).result_int(), 400);
}

}  // namespace
}  // namespace orbela::dav
