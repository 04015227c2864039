// CalDAV against the real binary: the discovery chain a client walks, who may sign in, writes with their
// conditions, and sync-collection seeing a change made through the JSON API.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/api/notes_support.hpp"

namespace orbela::apitest {
namespace {

// Acts as a calendar client towards the server. Account registers a user, makes a calendar key and
// signs its dav() requests with it through Basic credentials, which base64 encodes; propfind,
// sync_collection and calendar_query build the XML bodies. Answers are read by plain text search
// in element_text and lines_named, so the tests depend on the prefixes the server writes, such as
// D: and C:. Values from one answer feed the next request: hrefs lead along the discovery chain,
// ETags guard writes and sync tokens ask for later changes.
std::string base64(const std::string& in) {
  static constexpr char table[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  std::size_t i = 0;
  // Takes full groups of three bytes. Adding to i instead of subtracting from size() avoids
  // wrapping below zero on inputs shorter than two bytes.
  for (; i + 2 < in.size(); i += 3) {
    // The casts keep bytes above 127 from turning negative and spilling into the other positions.
    // "Man" is 77, 97, 110, which splits into the six-bit values 19, 22, 5, 46 and gives "TWFu".
    unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8 | (unsigned char)in[i + 2];
    for (int s = 18; s >= 0; s -= 6) out += table[(v >> s) & 63];
  }
  // One byte is left: its 8 bits fill two characters, the second padded with zero bits. "M" gives
  // 19 and 16, so "TQ==".
  if (i + 1 == in.size()) {
    unsigned v = (unsigned char)in[i] << 16;
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += "==";
  } else if (i + 2 == in.size()) {
    // Two bytes are left: 16 bits fill three characters. "Ma" gives 19, 22 and 4, so "TWE=". When
    // nothing is left, neither branch runs and no padding is added.
    unsigned v = (unsigned char)in[i] << 16 | (unsigned char)in[i + 1] << 8;
    out += table[(v >> 18) & 63];
    out += table[(v >> 12) & 63];
    out += table[(v >> 6) & 63];
    out += '=';
  }
  return out;
}

// In Basic credentials the first colon ends the user name, so the e-mail must not hold one.
Headers basic(const std::string& email, const std::string& key) {
  return {{"Authorization", "Basic " + base64(email + ":" + key)}};
}

// Works on a copy, so a shared set such as ics can be extended for one request and used again
// unchanged.
Headers with(Headers h, const std::string& name, const std::string& value) {
  h.emplace_back(name, value);
  return h;
}

// The prefixes d, c and cs are declared here, so props may use just these. The text goes in
// unescaped and must be well-formed XML.
std::string propfind(const std::string& props) {
  return R"(<?xml version="1.0" encoding="utf-8"?><d:propfind xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav" xmlns:cs="http://calendarserver.org/ns/"><d:prop>)" +
         props + "</d:prop></d:propfind>";
}

// An empty token asks for a first, full sync; a token from an earlier answer asks for what changed
// since.
std::string sync_collection(const std::string& token) {
  return R"(<d:sync-collection xmlns:d="DAV:"><d:sync-token>)" + token +
         "</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop></d:sync-collection>";
}

// The text of the first <prefix:name> element of an answer ("" when there is none).
std::string element_text(const std::string& xml, const std::string& tag) {
  // Only a start tag without attributes is found; an element written as <tag/> counts as absent.
  auto open = xml.find("<" + tag + ">");
  if (open == std::string::npos) return "";
  // Steps over the name and the two angle brackets: 6 + 2 = 8 characters for "D:href".
  open += tag.size() + 2;
  auto close = xml.find("</" + tag + ">", open);
  // The result keeps any markup inside the element, so calls can be nested to reach a child.
  // Without a closing tag it runs to the end of the text.
  return xml.substr(open, close - open);
}

// The start has no Z and no time zone, so it is a local time: Thursday 5 March 2026 at 10:00, in
// the week of Monday 2 March. iCalendar lines end in CRLF, hence the explicit \r\n.
const std::string kEvent =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Orbela tests//EN\r\nBEGIN:VEVENT\r\nUID:dav-api-1@example.com\r\n"
    "DTSTAMP:20260304T090000Z\r\nDTSTART:20260305T100000\r\nDURATION:PT30M\r\nSUMMARY:Call the plumber\r\n"
    "END:VEVENT\r\nEND:VCALENDAR\r\n";

struct Account {
  User user;
  std::string email;
  std::string key;  // a calendar key
  std::string key_id;

  // Inside the initializers email means the parameter, so user does not read the member of that
  // name, which is set after it.
  Account(const ServerProcess& server, const std::string& email)
      : user(server, email, "2026-03-04"), email(email) {
    auto made = user.expect(user.post("/api/tokens", {{"name", "Phone"}, {"scope", "calendar"}}), 201);
    key = str(made, "token");
    key_id = str(made, "id");
  }
  Headers auth() const { return basic(email, key); }
  // Signs in with the calendar key on every call; extra is added after the credentials, so a
  // caller passes only what is special to its request.
  HttpResponse dav(const std::string& method, const std::string& target, const std::string& body = "",
                   Headers extra = {}) const {
    Headers h = auth();
    h.insert(h.end(), extra.begin(), extra.end());
    return user.client().request(method, target, body, h);
  }
};

TEST(CalDav, AClientFindsTheCalendarsFromTheWellKnownAddress) {
  TempDir web;
  // The stream is a temporary and closes at the end of this statement, so the page is on disk
  // before the server starts. The folder is declared before the server and therefore removed after
  // it has gone.
  std::ofstream(web.path() / "index.html") << "<!doctype html><title>Orbela</title>";
  ServerProcess server(ServerOptions{.args = {"--web", web.path().string()}});
  Account ann(server, "ann@example.com");
  auto c = server.client();

  for (const char* method : {"GET", "PROPFIND"}) {
    // No credentials are sent: a client must be able to follow the redirect before it signs in.
    auto moved = c.request(method, "/.well-known/caldav");
    EXPECT_EQ(moved.status, 301) << method;
    EXPECT_EQ(moved.header("location"), "/dav/") << method;
  }
  // Neither a page load under /.well-known/ nor one under /dav/ gets the app.
  for (const char* path : {"/.well-known/carddav", "/.well-known/other/thing", "/dav/elsewhere"}) {
    // Accept: text/html makes this look like a browser loading a page. The request is signed in,
    // so the 404 is about the path and not about the credentials.
    auto res = ann.dav("GET", path, "", {{"Accept", "text/html"}});
    EXPECT_EQ(res.status, 404) << path;
    EXPECT_EQ(res.body.find("<title>Orbela"), std::string::npos) << path;
  }

  auto options = c.request("OPTIONS", "/dav/");
  EXPECT_EQ(options.status, 200);
  EXPECT_NE(options.header("dav").find("calendar-access"), std::string::npos);

  // First of three steps: the root names the principal, the principal names the calendar home, and
  // the home lists the calendars. Each target is taken from the answer before it.
  auto root = ann.dav("PROPFIND", "/dav/", propfind("<d:current-user-principal/>"), {{"Depth", "0"}});
  ASSERT_EQ(root.status, 207) << root.body;
  // The inner call narrows the text to the property first. Searching the whole body for D:href
  // would find the href of the response itself, which comes earlier.
  std::string principal = element_text(element_text(root.body, "D:current-user-principal"), "D:href");
  EXPECT_EQ(principal, "/dav/principals/me/");

  auto me = ann.dav("PROPFIND", principal, propfind("<c:calendar-home-set/><c:calendar-user-address-set/>"), {{"Depth", "0"}});
  ASSERT_EQ(me.status, 207) << me.body;
  std::string home = element_text(element_text(me.body, "C:calendar-home-set"), "D:href");
  EXPECT_EQ(home, "/dav/calendars/");
  EXPECT_NE(me.body.find("mailto:ann@example.com"), std::string::npos) << me.body;

  // Depth 1 asks for the home and its direct children, which is how both calendars come into one
  // answer.
  auto calendars = ann.dav("PROPFIND", home, propfind("<d:resourcetype/><d:displayname/><cs:getctag/><c:supported-calendar-component-set/>"),
                           {{"Depth", "1"}});
  ASSERT_EQ(calendars.status, 207) << calendars.body;
  for (const char* part : {"<D:href>/dav/calendars/events/</D:href>", "<D:href>/dav/calendars/tasks/</D:href>",
                           "<C:calendar/>", "<C:comp name=\"VEVENT\"/>", "<C:comp name=\"VTODO\"/>", "<CS:getctag>"}) {
    EXPECT_NE(calendars.body.find(part), std::string::npos) << part << "\n" << calendars.body;
  }
  // The same address answers at depth 1, so it is the unlimited depth that is refused.
  EXPECT_EQ(ann.dav("PROPFIND", home, "", {{"Depth", "infinity"}}).status, 403);
}

TEST(CalDav, OnlyAnAccountsOwnLiveCalendarKeySignsIn) {
  ServerProcess server;
  Account ann(server, "ann@example.com");
  Account bob(server, "bob@example.com");
  auto assistant = ann.user.expect(ann.user.post("/api/tokens", {{"name", "Claude"}}), 201);
  std::string access_token = str(ann.user.session(), "token");
  // The token text stays in this variable after the key is deleted by its id, so the test can
  // still present it.
  auto revoked = ann.user.expect(ann.user.post("/api/tokens", {{"name", "Old"}, {"scope", "calendar"}}), 201);
  ann.user.expect(ann.user.del("/api/tokens/" + str(revoked, "id")), 204);

  // Only the first two rows sign in. Bob's key is live and of the right scope, yet fails under
  // Ann's address, so with Basic credentials the e-mail must belong to the key's owner.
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
      // These routes ask for Basic, which calendar clients can answer with a name and a password,
      // while the JSON API asks for Bearer.
      EXPECT_EQ(res.header("www-authenticate"), "Basic realm=\"Orbela\"") << k.what;
      // The "wrong key" row sends Ann's real key with one more letter, so an answer that repeated
      // the credentials would be caught here.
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

  // If-None-Match: * allows the write only when nothing is stored at this address: 201 now, and
  // 412 when the same request is repeated below.
  auto created = ann.dav("PUT", href, kEvent, with(ics, "If-None-Match", "*"));
  ASSERT_EQ(created.status, 201) << created.body;
  std::string etag = created.header("etag");
  ASSERT_FALSE(etag.empty());

  auto read = ann.dav("GET", href);
  ASSERT_EQ(read.status, 200) << read.body;
  // The ETag given for the write is the one a read answers, so a client can use it for its next
  // conditional write.
  EXPECT_EQ(read.header("etag"), etag);
  EXPECT_NE(read.body.find("Call the plumber"), std::string::npos) << read.body;
  EXPECT_NE(read.body.find("BEGIN:VEVENT"), std::string::npos);
  // The address names no account, so the key alone decides whose calendars a request sees.
  EXPECT_EQ(bob.dav("GET", href).status, 404) << "another account sees none of it";

  // The task the object became is the plan's too.
  auto week = ann.user.expect(ann.user.get("/api/weeks/2026-03-02/calendar"), 200);
  EXPECT_NE(json::serialize(week).find("Call the plumber"), std::string::npos) << json::serialize(week);

  EXPECT_EQ(ann.dav("PUT", href, kEvent, with(ics, "If-None-Match", "*")).status, 412);
  std::string changed = kEvent;
  // 16 is the length of "Call the plumber". The UID stays the same, so this is a new version of
  // the same event.
  changed.replace(changed.find("Call the plumber"), 16, "Call the plumber back");
  // A refused write must leave the object as it was: the next line succeeds with the ETag from the
  // creation, which is still the current one.
  EXPECT_EQ(ann.dav("PUT", href, changed, with(ics, "If-Match", "\"stale\"")).status, 412);
  auto updated = ann.dav("PUT", href, changed, with(ics, "If-Match", etag));
  ASSERT_EQ(updated.status, 204) << updated.body;
  EXPECT_NE(updated.header("etag"), etag);
  // The update made the first ETag stale, so deleting with it fails and the object remains for the
  // delete that follows with the new one.
  EXPECT_EQ(ann.dav("DELETE", href, "", {{"If-Match", etag}}).status, 412);
  EXPECT_EQ(ann.dav("DELETE", href, "", {{"If-Match", updated.header("etag")}}).status, 204);
  EXPECT_EQ(ann.dav("GET", href).status, 404);

  // The tasks calendar takes no VEVENT. The object itself is one the events calendar accepted
  // above, so the refusal is about the calendar it is sent to.
  auto refused = ann.dav("PUT", "/dav/calendars/tasks/x.ics", kEvent, ics);
  EXPECT_EQ(refused.status, 403);
  EXPECT_NE(refused.body.find("<C:supported-calendar-component/>"), std::string::npos) << refused.body;
}

TEST(CalDav, SyncCollectionSeesAWriteMadeThroughTheApi) {
  ServerProcess server;
  Account ann(server, "ann@example.com");
  const std::string tasks = "/dav/calendars/tasks/";

  // The empty token starts the sync. Only the token in the answer matters here, as the point from
  // which the later reports count.
  auto first = ann.dav("REPORT", tasks, sync_collection(""), {{"Depth", "1"}});
  ASSERT_EQ(first.status, 207) << first.body;
  std::string token = element_text(first.body, "D:sync-token");
  ASSERT_FALSE(token.empty()) << first.body;

  auto unchanged = ann.dav("REPORT", tasks, sync_collection(token), {{"Depth", "1"}});
  ASSERT_EQ(unchanged.status, 207) << unchanged.body;
  // A response element stands for one changed member, so none may appear when nothing has changed.
  EXPECT_EQ(unchanged.body.find("<D:response>"), std::string::npos) << unchanged.body;

  auto task = ann.user.expect(ann.user.post("/api/weeks/2026-03-02/goals", {{"text", "Water the plants"}}), 201);
  std::string id = str(task, "id");

  // Sends the first token again: asking once does not use it up, and the task made since then must
  // now be listed.
  auto after = ann.dav("REPORT", tasks, sync_collection(token), {{"Depth", "1"}});
  ASSERT_EQ(after.status, 207) << after.body;
  // A task made through the JSON API has no file name from a client; it appears under its id, as
  // t-<id>.ics.
  EXPECT_NE(after.body.find("<D:href>/dav/calendars/tasks/t-" + id + ".ics</D:href>"), std::string::npos) << after.body;
  EXPECT_NE(after.body.find("<D:getetag>"), std::string::npos);
  std::string next = element_text(after.body, "D:sync-token");
  // Had the token stayed the same, the next sync would report this change again.
  EXPECT_NE(next, token);

  auto multiget = ann.dav("REPORT", tasks,
                          R"(<c:calendar-multiget xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><d:prop><c:calendar-data/></d:prop><d:href>/dav/calendars/tasks/t-)" +
                              id + ".ics</d:href></c:calendar-multiget>",
                          {{"Depth", "1"}});
  // Fetches the object by the href the sync reported, the step in which a client gets the content
  // after learning what changed.
  ASSERT_EQ(multiget.status, 207);
  EXPECT_NE(multiget.body.find("Water the plants"), std::string::npos) << multiget.body;

  // The 403 names the valid-sync-token condition, which tells a client that its token is the
  // problem and that it must start again with an empty one.
  auto bad = ann.dav("REPORT", tasks, sync_collection("https://orbela.app/sync/not-a-token"), {{"Depth", "1"}});
  EXPECT_EQ(bad.status, 403);
  EXPECT_NE(bad.body.find("<D:valid-sync-token/>"), std::string::npos) << bad.body;
}

// data goes into the properties asked for and range into the VEVENT filter. With an empty range
// the filter selects by component alone, without regard to time.
std::string calendar_query(const std::string& data, const std::string& range) {
  return R"(<c:calendar-query xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><d:prop><d:getetag/>)" + data +
         R"(</d:prop><c:filter><c:comp-filter name="VCALENDAR"><c:comp-filter name="VEVENT">)" + range +
         "</c:comp-filter></c:comp-filter></c:filter></c:calendar-query>";
}

// The values of every content line named `name` in an answer's calendar data, in order.
std::vector<std::string> lines_named(const std::string& xml, const std::string& name) {
  std::vector<std::string> out;
  // The newline before the name keeps it from matching in the middle of a line. The name is
  // matched as a prefix, and the search goes on one character after each hit, so it cannot find
  // the same line twice.
  for (std::size_t at = xml.find("\n" + name); at != std::string::npos; at = xml.find("\n" + name, at + 1)) {
    // XML may write the carriage return at the end of a line as a character reference, so an
    // ampersand ends the line too. A value that holds an escaped ampersand would be cut there.
    auto end = xml.find_first_of("&\r\n", at + 1);
    // Skips the newline but keeps the property name, so the results read like
    // "DTSTART:20370302T090000".
    out.push_back(xml.substr(at + 1, end - at - 1));
  }
  return out;
}

TEST(CalDav, AnExpandedQueryAnswersARepeatingEventAsItsOccurrences) {
  ServerProcess server;
  Account ann(server, "ann@example.com");
  // Mondays at 09:00 from 2 March 2037, the second hidden, the third moved to Tuesday afternoon.
  const std::string series =
      "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Orbela tests//EN\r\n"
      "BEGIN:VEVENT\r\nUID:weekly-1@example.com\r\nDTSTAMP:20370101T000000Z\r\nDTSTART:20370302T090000\r\n"
      "DURATION:PT45M\r\nRRULE:FREQ=WEEKLY;BYDAY=MO\r\nEXDATE:20370309T090000\r\nSUMMARY:Team sync\r\nEND:VEVENT\r\n"
      "BEGIN:VEVENT\r\nUID:weekly-1@example.com\r\nDTSTAMP:20370101T000000Z\r\nRECURRENCE-ID:20370316T090000\r\n"
      "DTSTART:20370317T140000\r\nDURATION:PT1H\r\nSUMMARY:Team sync\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
  // Both VEVENTs share a UID and form one object; the one with RECURRENCE-ID replaces the
  // occurrence of that date. Of the Mondays 2, 9, 16, 23 and 30 March, the 9th is taken out by
  // EXDATE and the 16th moves to the 17th, which leaves four.
  ASSERT_EQ(ann.dav("PUT", "/dav/calendars/events/sync.ics", series, {{"Content-Type", "text/calendar"}}).status, 201);

  // ids and starts run in parallel: the slot an occurrence has in the series and the time at which
  // it really starts.
  struct Case {
    const char* name;
    std::string expand, range;
    std::vector<std::string> ids, starts;
  };
  // The moved occurrence keeps the id of 16 March but starts on the 17th, and the second case
  // shows that the range looks at the real start. In the third case the only Monday near the
  // range, the 9th, is excluded and lies outside it as well.
  const Case cases[] = {
      {"the month", R"(<c:expand start="20370301T000000Z" end="20370401T000000Z"/>)", "",
       {"RECURRENCE-ID:20370302T090000", "RECURRENCE-ID:20370316T090000", "RECURRENCE-ID:20370323T090000",
        "RECURRENCE-ID:20370330T090000"},
       {"DTSTART:20370302T090000", "DTSTART:20370317T140000", "DTSTART:20370323T090000", "DTSTART:20370330T090000"}},
      {"a filtered week holding only the moved one",
       R"(<c:expand start="20370317T000000Z" end="20370318T000000Z"/>)",
       R"(<c:time-range start="20370317T000000Z" end="20370318T000000Z"/>)",
       {"RECURRENCE-ID:20370316T090000"},
       {"DTSTART:20370317T140000"}},
      {"a range without an occurrence", R"(<c:expand start="20370310T000000Z" end="20370311T000000Z"/>)", "", {}, {}},
  };
  for (const auto& c : cases) {
    auto res = ann.dav("REPORT", "/dav/calendars/events/",
                       calendar_query("<c:calendar-data>" + c.expand + "</c:calendar-data>", c.range), {{"Depth", "1"}});
    ASSERT_EQ(res.status, 207) << c.name << "\n" << res.body;
    EXPECT_EQ(lines_named(res.body, "RECURRENCE-ID"), c.ids) << c.name << "\n" << res.body;
    EXPECT_EQ(lines_named(res.body, "DTSTART"), c.starts) << c.name;
    // The occurrences are already written out, so a rule left in the answer would make a client
    // repeat them again.
    EXPECT_TRUE(lines_named(res.body, "RRULE").empty()) << c.name;
    EXPECT_TRUE(lines_named(res.body, "EXDATE").empty()) << c.name;
    // Both sides are booleans: the object must be listed exactly when occurrences are expected. In
    // the last case it drops out of the answer although the query has no time filter.
    EXPECT_EQ(res.body.find("<D:href>/dav/calendars/events/sync.ics</D:href>") != std::string::npos, !c.ids.empty())
        << c.name;
  }

  // A multiget expands the same way.
  auto multiget = ann.dav("REPORT", "/dav/calendars/events/",
                          R"(<c:calendar-multiget xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:caldav"><d:prop><c:calendar-data>)"
                          R"(<c:expand start="20370323T000000Z" end="20370331T000000Z"/></c:calendar-data></d:prop>)"
                          "<d:href>/dav/calendars/events/sync.ics</d:href></c:calendar-multiget>",
                          {{"Depth", "1"}});
  ASSERT_EQ(multiget.status, 207) << multiget.body;
  // The range runs from 23 March up to the start of the 31st, so the last two Mondays fall into
  // it.
  EXPECT_EQ(lines_named(multiget.body, "RECURRENCE-ID"),
            (std::vector<std::string>{"RECURRENCE-ID:20370323T090000", "RECURRENCE-ID:20370330T090000"}))
      << multiget.body;
  EXPECT_TRUE(lines_named(multiget.body, "RRULE").empty());

  // Without expand the object is answered as stored; limit-recurrence-set is ignored; an expansion needs both ends.
  for (const char* data : {"<c:calendar-data/>",
                           R"(<c:calendar-data><c:limit-recurrence-set start="20370301T000000Z" end="20370302T000000Z"/></c:calendar-data>)"}) {
    auto whole = ann.dav("REPORT", "/dav/calendars/events/", calendar_query(data, ""), {{"Depth", "1"}});
    ASSERT_EQ(whole.status, 207) << data;
    // Exactly one rule is expected, because only the first VEVENT of the object has one; the moved
    // occurrence carries none.
    EXPECT_EQ(lines_named(whole.body, "RRULE"), std::vector<std::string>{"RRULE:FREQ=WEEKLY;BYDAY=MO"}) << whole.body;
  }
  auto open_ended = ann.dav("REPORT", "/dav/calendars/events/",
                            calendar_query(R"(<c:calendar-data><c:expand start="20370301T000000Z"/></c:calendar-data>)", ""),
                            {{"Depth", "1"}});
  // The series has no end of its own, so an expansion without an end would have no last
  // occurrence. The request is refused as an invalid filter.
  EXPECT_EQ(open_ended.status, 403);
  EXPECT_NE(open_ended.body.find("<C:valid-filter/>"), std::string::npos) << open_ended.body;
}

}  // namespace
}  // namespace orbela::apitest
