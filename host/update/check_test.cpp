/*
 * Drives check_endpoints with a fake fetch, so no request leaves the process. Each test fills a
 * table from filled-in address to response, runs the check as version 0.1.8 on linux x86_64 and
 * looks at the result; two of them also look at the addresses asked.
 */
#include "update/check.hpp"

#include <gtest/gtest.h>

#include <map>

namespace orbela::update {
namespace {

const Target kTarget{"linux", "x86_64", "dir"};

HttpResponse answer(long status, std::string_view body = "") {
  return {status, std::vector<std::uint8_t>(body.begin(), body.end())};
}

// Answers each address from a table; an address not in it gets no answer at all.
struct FakeEndpoints {
  std::map<std::string, HttpResponse> answers;
  std::vector<std::string> asked;
  // The returned function holds a pointer to this object, which must outlive it. Each address is
  // noted before the lookup, so unanswered ones appear in asked too.
  Fetch fetch() {
    return [this](const std::string& url) -> std::expected<HttpResponse, std::string> {
      asked.push_back(url);
      auto it = answers.find(url);
      if (it == answers.end()) return std::unexpected("no answer from " + url);
      return it->second;
    };
  }
};

// The only platform key has no bundle type, so it is the second key of kTarget that matches.
std::string manifest(std::string_view version) {
  return R"({"version":")" + std::string(version) +
         R"(","platforms":{"linux-x86_64":{"url":"https://u/a.tar.gz","signature":"c2ln"}}})";
}

TEST(UpdateCheck, OffersOnlyAStrictlyHigherVersion) {
  // A version that is not higher is a success with an empty optional, not an error. A pre-release
  // ranks below its release: 0.1.8-rc.1 is under 0.1.8, while 0.2.0-rc.1 is above it.
  for (auto [version, offered] : {std::pair{"v0.1.9", true}, {"0.2.0-rc.1", true}, {"0.1.8", false},
                                  {"0.1.8-rc.1", false}, {"0.1.7", false}}) {
    FakeEndpoints e;
    e.answers["https://h/latest/linux-x86_64.json"] = answer(200, manifest(version));
    auto found = check_endpoints({"https://h/latest/{{target}}-{{arch}}.json"}, "0.1.8", kTarget, e.fetch());
    ASSERT_TRUE(found) << found.error();
    EXPECT_EQ(found->has_value(), offered) << version;
    if (offered) {
      EXPECT_EQ((*found)->download.url, "https://u/a.tar.gz");
    }
  }
}

TEST(UpdateCheck, WalksTheEndpointsInOrder) {
  FakeEndpoints e;
  // Here a has an invalid version, b a status 500 whose higher version must be ignored, and x no
  // answer; c settles it, so d is not asked.
  e.answers["https://a/0.1.8"] = answer(200, R"({"version": "nope"})");
  e.answers["https://b/0.1.8"] = answer(500, manifest("9.9.9"));
  e.answers["https://c/0.1.8"] = answer(200, manifest("0.1.9"));
  auto found = check_endpoints({"https://a/{{current_version}}", "https://b/{{current_version}}", "https://x/",
                                "https://c/{{current_version}}", "https://d/"},
                               "0.1.8", kTarget, e.fetch());
  ASSERT_TRUE(found && *found);
  EXPECT_EQ((*found)->manifest.version.text(), "0.1.9");
  EXPECT_EQ(e.asked, (std::vector<std::string>{"https://a/0.1.8", "https://b/0.1.8", "https://x/", "https://c/0.1.8"}));
}

TEST(UpdateCheck, NoContentMeansNoUpdate) {
  FakeEndpoints e;
  e.answers["https://a/"] = answer(204);
  // This endpoint has an update to offer, so asking it after the 204 would change the result.
  e.answers["https://b/"] = answer(200, manifest("0.1.9"));
  auto found = check_endpoints({"https://a/", "https://b/"}, "0.1.8", kTarget, e.fetch());
  ASSERT_TRUE(found);
  EXPECT_FALSE(*found);
  EXPECT_EQ(e.asked.size(), 1u);
}

TEST(UpdateCheck, FailuresNameTheirCause) {
  struct Case {
    std::map<std::string, HttpResponse> answers;
    std::string error;
  };
  // A bare 404 leaves no cause to report, so the general message appears; the other rows expect
  // the fetch, parse or platform error unchanged.
  for (const Case& c : std::vector<Case>{
           {{{"https://a/", answer(404)}}, "Could not fetch a valid release JSON from the remote"},
           {{}, "no answer from https://a/"},
           {{{"https://a/", answer(200, R"({"version":"0.1.9","pub_date":"soon"})")}},
            "the update manifest's \"pub_date\" is not an RFC 3339 time: \"soon\""},
           {{{"https://a/", answer(200, R"({"version":"0.1.9","platforms":{"linux-aarch64":{"url":"u","signature":"s"}}})")}},
            "the update manifest offers nothing for this platform (tried \"linux-x86_64-dir\", \"linux-x86_64\")"},
       }) {
    FakeEndpoints e;
    e.answers = c.answers;
    auto found = check_endpoints({"https://a/"}, "0.1.8", kTarget, e.fetch());
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error(), c.error);
  }
}

}  // namespace
}  // namespace orbela::update
