/*
 * Exercises the manifest functions on literal texts, with no network or files. Larger sets of
 * inputs are tables run through a loop that prints the failing text, so a new case needs just a
 * new row. The download and address tests share one fixed target, while the last test also looks
 * at the target the test program itself was built for.
 */
#include "update/manifest.hpp"

#include <gtest/gtest.h>

namespace orbela::update {
namespace {

const Target kTarget{"linux", "x86_64", "dir"};

TEST(Manifest, ReadsTheDocumentedMembers) {
  // The leading v is accepted but absent from the parsed version's text; raw still gives access to
  // the members as JSON.
  auto m = parse_manifest(R"({"version": "v0.1.9", "notes": "Faster weeks", "pub_date": "2026-12-15T09:30:00Z",
                              "platforms": {"linux-x86_64": {"url": "https://u/a.tar.gz", "signature": "c2ln"}}})");
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(m->version.text(), "0.1.9");
  EXPECT_EQ(m->notes, "Faster weeks");
  EXPECT_EQ(m->pub_date, "2026-12-15T09:30:00Z");
  ASSERT_EQ(m->platforms.size(), 1u);
  EXPECT_EQ(m->raw.at("notes"), "Faster weeks");
}

TEST(Manifest, RefusesInvalidDocuments) {
  // The first five rows fail on the document or its version: not JSON, not an object, version
  // missing, a number, or without its third part. The others carry a valid version, so each fails
  // on its one bad member.
  for (std::string_view bad : {
           R"(not json)", R"([1])", R"({})", R"({"version": 19})", R"({"version": "0.1"})",
           R"({"version": "0.1.9", "pub_date": "yesterday"})",
           R"({"version": "0.1.9", "pub_date": "2026-02-30T00:00:00Z"})",
           R"({"version": "0.1.9", "notes": 3})", R"({"version": "0.1.9", "url": true})",
           R"({"version": "0.1.9", "platforms": []})", R"({"version": "0.1.9", "platforms": {"linux-x86_64": "x"}})",
           R"({"version": "0.1.9", "platforms": {"linux-x86_64": {"url": 1, "signature": "s"}}})",
       })
    EXPECT_FALSE(parse_manifest(bad)) << bad;
}

TEST(Manifest, Rfc3339Times) {
  // Lower-case letters and a space as separator are accepted, as are 29 February of a leap year,
  // second 60 and fractions of different lengths.
  for (std::string_view good : {"2026-12-15T09:30:00Z", "2026-12-15t09:30:00z", "2026-12-15 09:30:00+01:00",
                                "2024-02-29T23:59:60.123-05:30", "2026-12-15T09:30:00.5Z"})
    EXPECT_TRUE(is_rfc3339(good)) << good;
  // In order: no time, no seconds, no offset, 29 February in a common year, month 13, hour 24, a
  // point without digits, an offset without its colon, and a trailing space.
  for (std::string_view bad : {"2026-12-15", "2026-12-15T09:30Z", "2026-12-15T09:30:00", "2025-02-29T00:00:00Z",
                               "2026-13-01T00:00:00Z", "2026-12-15T24:00:00Z", "2026-12-15T09:30:00.Z",
                               "2026-12-15T09:30:00+0100", "2026-12-15T09:30:00Z "})
    EXPECT_FALSE(is_rfc3339(bad)) << bad;
}

TEST(Manifest, ChoosesTheArchiveForThisPlatform) {
  struct Case {
    std::string_view manifest;
    std::string_view url;  // empty: no choice
  };
  for (const Case& c : std::initializer_list<Case>{
           // The top-level url wins over any platform entry.
           {R"({"version":"1.0.0","url":"https://u/top","signature":"s",
                "platforms":{"linux-x86_64-dir":{"url":"https://u/dir","signature":"s"}}})", "https://u/top"},
           // With the bundle type first, then without it.
           {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://u/plain","signature":"s"},
                "linux-x86_64-dir":{"url":"https://u/dir","signature":"s"}}})", "https://u/dir"},
           {R"({"version":"1.0.0","platforms":{"linux-x86_64":{"url":"https://u/plain","signature":"s"}}})", "https://u/plain"},
           // An entry without both members is passed over.
           {R"({"version":"1.0.0","platforms":{"linux-x86_64-dir":{"url":"https://u/dir"},
                "linux-x86_64":{"url":"https://u/plain","signature":"s"}}})", "https://u/plain"},
           // Only other processors or systems: nothing.
           {R"({"version":"1.0.0","platforms":{"linux-aarch64":{"url":"https://u/arm","signature":"s"},
                "darwin-x86_64-app":{"url":"https://u/mac","signature":"s"}}})", ""},
           {R"({"version":"1.0.0","url":"https://u/top"})", ""},
           // Empty texts are no address and no signature.
           {R"({"version":"1.0.0","url":"https://u/top","signature":""})", ""},
           {R"({"version":"1.0.0","url":"","signature":"s"})", ""},
           {R"({"version":"1.0.0","platforms":{"linux-x86_64-dir":{"url":"","signature":"s"},
                "linux-x86_64":{"url":"https://u/plain","signature":""}}})", ""},
       }) {
    auto m = parse_manifest(c.manifest);
    ASSERT_TRUE(m) << m.error();
    auto d = choose_download(*m, kTarget);
    // A refusal is turned into the empty text that the rows use for no choice, so its message is
    // checked separately below.
    EXPECT_EQ(d ? d->url : "", c.url) << c.manifest;
  }
  // The message must name both keys in the order they were tried.
  auto m = parse_manifest(R"({"version":"1.0.0","platforms":{"linux-aarch64":{"url":"u","signature":"s"}}})");
  EXPECT_EQ(choose_download(*m, kTarget).error(),
            "the update manifest offers nothing for this platform (tried \"linux-x86_64-dir\", \"linux-x86_64\")");
}

TEST(Manifest, EndpointPlaceholdersPlainAndPercentEncoded) {
  EXPECT_EQ(endpoint_url("https://h/latest/{{target}}-{{arch}}.json", "0.1.8", kTarget),
            "https://h/latest/linux-x86_64.json");
  // Covers both letter cases of the percent codes, a placeholder in the query and the same one
  // twice in a row.
  EXPECT_EQ(endpoint_url("https://h/%7B%7Btarget%7D%7D/%7b%7bbundle_type%7d%7d?v={{current_version}}&again={{arch}}{{arch}}",
                         "0.1.8", kTarget),
            "https://h/linux/dir?v=0.1.8&again=x86_64x86_64");
  // Unknown names, single braces and a lone encoded brace come through unchanged.
  EXPECT_EQ(endpoint_url("https://h/{{unknown}}/{target}/%7B", "0.1.8", kTarget), "https://h/{{unknown}}/{target}/%7B");
}

TEST(Manifest, ProcessorWords) {
  EXPECT_EQ(processor_word("x86_64"), "x86_64");
  EXPECT_EQ(processor_word("amd64"), "x86_64");
  EXPECT_EQ(processor_word("aarch64"), "aarch64");
  EXPECT_EQ(processor_word("i686"), "x86");
  EXPECT_EQ(processor_word("armv7l"), "arm");
  // An unlisted machine gives no word rather than a guess.
  EXPECT_FALSE(processor_word("riscv64"));
  // The processor depends on what the test is compiled for, so the expected keys are built from
  // t.arch.
  const Target t = build_target();
  EXPECT_EQ(t.os, "linux");
  EXPECT_EQ(t.platform_keys(), (std::vector<std::string>{"linux-" + t.arch + "-dir", "linux-" + t.arch}));
}

}  // namespace
}  // namespace orbela::update
