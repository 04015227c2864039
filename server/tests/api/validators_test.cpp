// Validators and compression of the signed-in answers against the real binary: tags that hold while nothing
// changes, move with every kind of write and never match across accounts; bodiless 304s; compressed answers that
// decode to the very same JSON; and the account behind a token checked on every request.
#include <gtest/gtest.h>
#include <openssl/hmac.h>

#include <brotli/decode.h>
#include <zlib.h>

#include <chrono>
#include <functional>

#include "tests/api/notes_support.hpp"
#include "tests/support/rs256.hpp"

namespace orbela::apitest {
namespace {

// Wednesday 4 March 2026 (the User's default today): its week starts on Monday 2 March.
const std::string kWeek = "2026-03-02";
// The request that creates a note supplies the note's id, so the test fixes one here.
const std::string kNote = "5e1b2c3d-4e5f-4a6b-8c7d-9e0f1a2b3c4d";

// Builds the headers by hand, because a conditional read needs more than u.get() is given here.
// The default date has to equal the User's own: the tag depends on the date, so with a different
// default a tag taken through u.get() would not match here and the 304 checks would fail.
HttpResponse get_with(const User& u, const std::string& target, Headers extra, const std::string& today = "2026-03-04") {
  Headers h = bearer(str(u.session(), "token"));
  h.emplace_back("X-Client-Date", today);
  for (auto& kv : extra) h.push_back(std::move(kv));
  return u.client().get(target, h);
}

// Throws instead of asserting, since the ASSERT macros can't be used in a function that returns a
// value. Without the check an error answer, which has no tag, would give a value that later
// comparisons take for a real one.
std::string tag_of(const User& u, const std::string& target) {
  auto res = u.get(target);
  if (res.status != 200) throw std::runtime_error(target + ": " + std::to_string(res.status) + " " + res.body);
  return res.header("etag");
}

// Every list and record an account reads, with the records they name created by `seed`.
struct Reads {
  // Ids filled in by seed(). targets() puts them into paths, so it must not be called before that.
  std::string role, tag;
  std::vector<std::string> targets() const {
    return {"/api/me",
            "/api/roles",
            "/api/roles/goals?tab=plan",
            "/api/roles/goals?closed=true",
            "/api/roles/" + role + "/goals?tab=plan",
            "/api/weeks/" + kWeek + "/calendar",
            "/api/weeks/" + kWeek + "/tasks",
            "/api/projects",
            "/api/tags",
            "/api/tags/" + tag + "/items",
            "/api/ambitions",
            "/api/reviews",
            "/api/reviews/" + kWeek,
            "/api/notes",
            "/api/anniversaries",
            "/api/trash",
            "/api/tokens"};
  }
};

// The review is saved so that its week's own path has a record to answer with. Two accounts seeded
// this way have gone through the same writes in the same order, which the test with two accounts
// relies on.
Reads seed(const User& u) {
  Reads r;
  r.role = str(u.expect(u.post("/api/roles", {{"name", "Work"}}), 201), "id");
  r.tag = str(u.expect(u.post("/api/tags", {{"name", "Anna"}}), 201), "id");
  u.expect(u.put("/api/reviews/" + kWeek, {{"text", "first review"}, {"roleRatings", json::array()}}), 200);
  return r;
}

TEST(Validators, ReadsCarryTagsThatHoldWhileNothingChangesAndRepeatReadsAre304WithoutBody) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  const Reads reads = seed(ann);

  for (const auto& target : reads.targets()) {
    SCOPED_TRACE(target);
    auto first = ann.get(target);
    ASSERT_EQ(first.status, 200) << first.body;
    const std::string tag = first.header("etag");
    // The W/ prefix marks a weak tag: it stands for the same content, not the same bytes. That
    // lets one tag serve the plain, gzip and Brotli forms of an answer, as the compression test
    // checks.
    EXPECT_TRUE(tag.starts_with("W/\"")) << tag;
    EXPECT_EQ(first.header("cache-control"), "private, no-cache");
    // The same URL answers differently for each account and each coding, so a cache has to keep
    // them apart by both headers.
    EXPECT_NE(first.header("vary").find("Authorization"), std::string::npos) << first.header("vary");
    EXPECT_NE(first.header("vary").find("Accept-Encoding"), std::string::npos) << first.header("vary");
    EXPECT_EQ(ann.get(target).header("etag"), tag) << "nothing changed, so the tag holds";

    auto again = get_with(ann, target, {{"If-None-Match", tag}});
    EXPECT_EQ(again.status, 304);
    EXPECT_TRUE(again.body.empty());
    EXPECT_EQ(again.header("etag"), tag);
    EXPECT_EQ(again.header("cache-control"), "private, no-cache");
    // The matching tag comes second, so a comparison of the whole header value with the tag would
    // fail here.
    EXPECT_EQ(get_with(ann, target, {{"If-None-Match", "W/\"other\", " + tag}}).status, 304) << "a list of tags";

    // The answer depends on the caller's today: another day is another answer.
    auto tomorrow = get_with(ann, target, {{"If-None-Match", tag}}, "2026-03-05");
    // Nothing was written in between. The date header alone moves the tag, even for targets whose
    // records name no day.
    EXPECT_EQ(tomorrow.status, 200);
    EXPECT_NE(tomorrow.header("etag"), tag);
  }
  // The query is part of the request the tag stands for.
  EXPECT_NE(tag_of(ann, "/api/roles/goals?tab=plan"), tag_of(ann, "/api/roles/goals?closed=true"));

  // Writes and errors carry no validators and are never stored.
  auto created = ann.post("/api/roles", {{"name", "Home"}});
  EXPECT_FALSE(created.has_header("etag"));
  EXPECT_EQ(created.header("cache-control"), "no-store");
  auto missing = ann.get("/api/tags/9999/items");
  EXPECT_EQ(missing.status, 404);
  EXPECT_FALSE(missing.has_header("etag"));
  EXPECT_EQ(missing.header("cache-control"), "no-store");
}

TEST(Validators, EveryKindOfWriteChangesTheTagsOfTheListsItAffects) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  const Reads reads = seed(ann);
  const std::string calendar = "/api/weeks/" + kWeek + "/calendar";
  const std::string week_tasks = "/api/weeks/" + kWeek + "/tasks";
  const std::string plan = "/api/roles/goals?tab=plan";

  // The lambdas capture these two strings by reference and build their paths when they run, so the
  // order of the cases matters: the task has to be created before it is edited, and the tag
  // created, deleted and restored in that order. The lists are plain strings built before the
  // first case runs, so they can't contain either id.
  std::string task;  // made by the first case, used by the later ones
  std::string dropped_tag;
  struct Case {
    const char* write;
    // Returns nothing because some cases use ASSERT macros, which need a void function. Such a
    // failure leaves only the lambda: it is recorded, and the loop goes on to compare the tags.
    std::function<void()> run;
    std::vector<std::string> lists;
  };
  // A case names lists whose tags must move. It does not claim that the tags of other lists stay
  // the same.
  const std::vector<Case> cases = {
      {"task created",
       [&] {
         task = str(ann.expect(ann.post("/api/weeks/" + kWeek + "/goals", {{"text", "Report"}, {"roleIds", json::array{reads.role}}}), 201), "id");
       },
       {calendar, week_tasks, plan}},
      {"task edited", [&] { ann.expect(ann.put("/api/weeks/goals/" + task, {{"text", "Report, final"}}), 200); }, {week_tasks, plan}},
      {"binding added",
       [&] {
         ann.expect(ann.post("/api/weeks/goals/" + task + "/bindings", {{"date", "2026-03-05"}, {"time", "09:00"}, {"durationMinutes", 30}}), 201);
       },
       {calendar, week_tasks}},
      {"rule added",
       [&] {
         // Days 1 is Monday. The client's date is Wednesday 4 March, so the next Monday is 9
         // March, outside kWeek, and the tag of this week's calendar must move all the same.
         ann.expect(ann.post("/api/weeks/goals/" + task + "/repeats", {{"kind", 0}, {"days", 1}, {"timeOfDay", "07:00"}, {"durationMinutes", 30}}), 201);
       },
       {calendar}},
      {"role renamed", [&] { ann.expect(ann.put("/api/roles/" + reads.role, {{"name", "Office"}}), 200); }, {"/api/roles", plan}},
      {"project created",
       [&] {
         ann.expect(ann.post("/api/projects", {{"name", "Launch"}, {"roleIds", json::array{reads.role}}, {"startedAt", "2026-03-02"}}), 201);
       },
       {"/api/projects"}},
      {"tag created", [&] { dropped_tag = str(ann.expect(ann.post("/api/tags", {{"name", "Bob"}}), 201), "id"); }, {"/api/tags"}},
      {"note created", [&] { ann.expect(ann.post("/api/notes", {{"id", kNote}, {"text", "kick-off"}}), 201); }, {"/api/notes"}},
      {"review saved",
       [&] { ann.expect(ann.put("/api/reviews/" + kWeek, {{"text", "second review"}, {"roleRatings", json::array()}}), 200); },
       {"/api/reviews", "/api/reviews/" + kWeek}},
      {"date created",
       [&] {
         ann.expect(ann.post("/api/anniversaries", {{"title", "Grandma"}, {"month", 6}, {"day", 1}, {"year", 1940}, {"kind", 0},
                                                    {"note", nullptr}, {"sortOrder", 0}, {"lifeRoleId", nullptr},
                                                    {"tasks", json::array()}}),
                    201);
       },
       {"/api/anniversaries"}},
      {"tag deleted", [&] { ASSERT_EQ(ann.del("/api/tags/" + dropped_tag).status, 204); }, {"/api/tags", "/api/trash"}},
      {"trash restored",
       [&] { ASSERT_EQ(ann.post("/api/trash/tag/" + dropped_tag + "/restore").status, 204); },
       {"/api/tags", "/api/trash"}},
      {"task closed", [&] { ann.expect(ann.put("/api/weeks/goals/" + task, {{"closedAt", "2026-03-04"}}), 200); }, {plan, "/api/roles/goals?closed=true"}},
      {"onboarding",
       [&] {
         ann.expect(ann.post("/api/onboarding", json::parse(R"({"profile": {"gender": 1, "birthYear": 1990, "locale": "en"},
             "roles": [{"name": "Home", "iconName": "house", "color": "#fed7aa", "task": "Tidy up"}], "tags": [],
             "habits": [], "dreams": [], "weeklyReview": null})")),
                    200);
       },
       {"/api/me", "/api/roles", week_tasks}},
  };

  for (const auto& c : cases) {
    SCOPED_TRACE(c.write);
    std::vector<std::string> before;
    // The tags are read again right before each write, so a difference afterwards comes from that
    // write and not from an earlier case.
    for (const auto& list : c.lists) before.push_back(tag_of(ann, list));
    c.run();
    for (std::size_t i = 0; i < c.lists.size(); ++i) {
      SCOPED_TRACE(c.lists[i]);
      auto after = get_with(ann, c.lists[i], {{"If-None-Match", before[i]}});
      EXPECT_EQ(after.status, 200) << "the old tag no longer matches";
      EXPECT_NE(after.header("etag"), before[i]);
    }
  }

  // A write that is refused changes nothing.
  const std::string roles_tag = tag_of(ann, "/api/roles");
  EXPECT_EQ(ann.put("/api/roles/9999", {{"name", "Nobody"}}).status, 404);
  // The role made by seed() was renamed to Office by a case above, and office clashes with it:
  // names are compared without regard to case. Without that rename this request would not be a
  // conflict.
  EXPECT_EQ(ann.post("/api/roles", {{"name", "office"}}).status, 409);
  EXPECT_EQ(get_with(ann, "/api/roles", {{"If-None-Match", roles_tag}}).status, 304);
}

TEST(Validators, AnotherAccountsWritesChangeNothingAndItsTagsNeverMatch) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  User bob(server, "bob@example.com");
  const Reads ann_reads = seed(ann);
  const Reads bob_reads = seed(bob);  // the same history: the same data version

  const std::string roles = "/api/roles";
  const std::string ann_tag = tag_of(ann, roles);
  // Both accounts have the same number of writes behind them, so the tag must hold something of
  // the account as well.
  EXPECT_NE(tag_of(bob, roles), ann_tag);
  EXPECT_EQ(get_with(bob, roles, {{"If-None-Match", ann_tag}}).status, 200) << "Ann's tag opens nothing of Bob's";

  bob.expect(bob.post("/api/roles", {{"name", "Home"}}), 201);
  bob.expect(bob.post("/api/weeks/" + kWeek + "/goals", {{"text", "Bob's task"}, {"roleIds", json::array{bob_reads.role}}}), 201);
  for (const auto& target : ann_reads.targets()) {
    SCOPED_TRACE(target);
    // Both reads of a target come after Bob's writes, which shows that Ann's lists still settle on
    // one tag. The check after the loop uses a tag taken before those writes.
    EXPECT_EQ(get_with(ann, target, {{"If-None-Match", tag_of(ann, target)}}).status, 304);
  }
  EXPECT_EQ(get_with(ann, roles, {{"If-None-Match", ann_tag}}).status, 304) << "Bob's writes leave Ann's tags alone";
}

// ---------------------------------------------------------------- compression

std::string brotli_decoded(const std::string& bytes) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  std::string out;
  std::size_t in_left = bytes.size();
  const auto* in = reinterpret_cast<const std::uint8_t*>(bytes.data());
  BrotliDecoderResult rc;
  do {
    std::uint8_t chunk[16384];
    std::size_t out_left = sizeof chunk;
    std::uint8_t* next = chunk;
    // The decoder moves in and in_left forward itself, so each round goes on where the last one
    // stopped. out_left comes back as the unused part of the chunk, and the difference is what was
    // written.
    rc = BrotliDecoderDecompressStream(state, &in_left, &in, &out_left, &next, nullptr);
    out.append(reinterpret_cast<char*>(chunk), sizeof chunk - out_left);
  } while (rc == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT);
  BrotliDecoderDestroyInstance(state);
  // The whole input was handed over at once, so a request for more input means the stream was cut
  // short, and it is refused like a corrupt one. The state is freed before the throw.
  if (rc != BROTLI_DECODER_RESULT_SUCCESS) throw std::runtime_error("not a whole Brotli stream");
  return out;
}

std::string gzip_decoded(const std::string& bytes) {
  z_stream z{};
  // 15 is the largest window, and adding 16 makes zlib accept a gzip header and trailer only, so a
  // bare zlib stream fails.
  if (inflateInit2(&z, 15 + 16) != Z_OK) throw std::runtime_error("inflateInit2");
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
  z.avail_in = static_cast<uInt>(bytes.size());
  std::string out;
  int rc;
  do {
    char chunk[16384];
    z.next_out = reinterpret_cast<Bytef*>(chunk);
    z.avail_out = sizeof chunk;
    // Z_OK means progress was made and the end is not reached. Once a truncated input is used up,
    // the next call can't progress and returns Z_BUF_ERROR, which ends the loop and leads to the
    // throw below.
    rc = inflate(&z, Z_NO_FLUSH);
    out.append(chunk, sizeof chunk - z.avail_out);
  } while (rc == Z_OK);
  inflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("not a whole gzip stream");
  return out;
}

TEST(Compression, LargeAnswersAreCodedByAcceptEncodingAndDecodeToTheSameJson) {
  ServerProcess server;
  User ann(server, "ann@example.com");
  const Reads reads = seed(ann);
  for (int i = 0; i < 40; ++i) {
    ann.expect(ann.post("/api/weeks/" + kWeek + "/goals",
                        {{"text", "Task number " + std::to_string(i)}, {"roleIds", json::array{reads.role}}}),
               201);
  }
  const std::string target = "/api/weeks/" + kWeek + "/tasks";
  auto plain = ann.get(target);  // no Accept-Encoding: plain JSON
  ASSERT_EQ(plain.status, 200);
  // Guards the setup: the cases below expect coded answers, and small ones are sent plain, as the
  // end of this test shows.
  ASSERT_GT(plain.body.size(), 2048u);
  EXPECT_FALSE(plain.has_header("content-encoding"));
  const json::value expected = plain.json();

  struct Case {
    const char* accept;
    const char* coding;  // "" for the plain bytes
  };
  // Brotli wins when the client ranks the codings equally, wherever it stands in the header, and
  // also for *. An explicit weight decides first: gzip at 0.5 beats br at 0.4, and q=0 rules a
  // coding out. When nothing on offer is left, as with deflate alone, the answer is plain JSON and
  // not an error.
  const Case cases[] = {
      {"br", "br"},
      {"gzip, deflate, br, zstd", "br"},
      {"gzip", "gzip"},
      {"br;q=0, gzip", "gzip"},
      {"gzip;q=0.5, br;q=0.4", "gzip"},
      {"*", "br"},
      {"identity", ""},
      {"br;q=0, gzip;q=0", ""},
      {"deflate", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.accept);
    auto res = get_with(ann, target, {{"Accept-Encoding", c.accept}});
    ASSERT_EQ(res.status, 200);
    EXPECT_EQ(res.header("content-encoding"), c.coding);
    EXPECT_EQ(res.header("etag"), plain.header("etag")) << "one weak tag for every coding of the answer";
    EXPECT_NE(res.header("vary").find("Accept-Encoding"), std::string::npos);
    // The body is decoded by the expected coding, so bytes that don't match it throw in the
    // decoder instead of passing as JSON.
    const std::string body = std::string(c.coding) == "br" ? brotli_decoded(res.body)
                             : std::string(c.coding) == "gzip" ? gzip_decoded(res.body)
                                                                : res.body;
    if (*c.coding) {
      // The forty tasks differ in little more than their number and id, so even gzip has to get
      // below a quarter of the plain size.
      EXPECT_LT(res.body.size(), plain.body.size() / 4);
    }
    EXPECT_EQ(json::parse(body), expected);
    auto repeat = get_with(ann, target, {{"Accept-Encoding", c.accept}, {"If-None-Match", res.header("etag")}});
    EXPECT_EQ(repeat.status, 304);
    EXPECT_TRUE(repeat.body.empty());
  }

  // Small answers go out as they are.
  auto me = get_with(ann, "/api/me", {{"Accept-Encoding", "br, gzip"}});
  EXPECT_FALSE(me.has_header("content-encoding"));
  EXPECT_NO_THROW(me.json());
}

// ---------------------------------------------------------------- accounts behind tokens

const std::string kSecret = "validators-test-secret-validators-test-0123";

// Builds a JWT: the header and payload, each in base64url and joined by a dot, are the input of
// the HMAC, and its 32 bytes follow as the third part. The token is valid only for a server
// started with the same kSecret.
std::string hs256(const std::string& payload_json) {
  std::string input = testing::b64url(R"({"alg":"HS256","typ":"JWT"})") + "." + testing::b64url(payload_json);
  unsigned char mac[32];
  unsigned int len = 0;
  HMAC(EVP_sha256(), kSecret.data(), static_cast<int>(kSecret.size()), reinterpret_cast<const unsigned char*>(input.data()),
       input.size(), mac, &len);
  return input + "." + testing::b64url(std::string_view(reinterpret_cast<char*>(mac), len));
}

TEST(Validators, ACorrectlySignedTokenOfAnAccountThatDoesNotExistIs401Everywhere) {
  ServerProcess server({.env = {{"ORBELA_TOKEN_SECRET", kSecret}}});
  User ann(server, "ann@example.com");
  // Ten minutes ahead in Unix seconds, so expiry can't be the cause of a 401 below.
  const auto exp = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count() + 600;
  const Headers ghost = bearer(hs256(R"({"sub":"4242","exp":)" + std::to_string(exp) + "}"));
  // Ann is the first account of a fresh server, so her id is taken to be 1. The check on /api/me
  // confirms that such an account exists and that the signing is right, which leaves the unknown
  // sub as the reason the other token is refused.
  const Headers own = bearer(hs256(R"({"sub":")" + std::to_string(1) + R"(","exp":)" + std::to_string(exp) + "}"));
  auto c = server.client();
  ASSERT_EQ(c.get("/api/me", own).status, 200) << "the same signing opens the account that exists";

  struct Case {
    const char* method;
    const char* target;
    const char* body;
  };
  // The account is checked before the route and the record: an unknown path gives 401 and not 404,
  // and so does deleting a role. Reads, a write and a deletion are covered alike.
  const Case cases[] = {
      {"GET", "/api/me", ""},
      {"GET", "/api/roles", ""},
      {"GET", "/api/weeks/2026-03-02/calendar", ""},
      {"POST", "/api/roles", R"({"name":"Work"})"},
      {"DELETE", "/api/roles/1", ""},
      {"GET", "/api/no-such-route", ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.method) + " " + k.target);
    Headers h = ghost;
    if (*k.body) h.emplace_back("Content-Type", "application/json");
    auto res = c.request(k.method, k.target, k.body, h);
    EXPECT_EQ(res.status, 401) << res.body;
    EXPECT_EQ(res.header("www-authenticate"), "Bearer");
  }
  // Ann was not seeded, so her list is empty unless the ghost's POST of Work had landed in it.
  EXPECT_EQ(ann.expect(ann.get("/api/roles"), 200).as_array().size(), 0u) << "nothing was written for the ghost";
}

}  // namespace
}  // namespace orbela::apitest
