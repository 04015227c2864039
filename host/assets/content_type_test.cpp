/*
 * Checks the choice between signature and extension with a table of path, body and expected type,
 * each run through content_type_for, and checks separately that ordinary text and empty input
 * yield no signature. Many cases pair a misleading path with a recognisable body, so the expected
 * type shows which of the two decided.
 */
#include "assets/content_type.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orbela::assets {
namespace {

// The span borrows the string's storage, so the string has to outlive it; a temporary argument
// lasts until the end of the full expression, which covers the calls below.
std::span<const std::uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

struct TypeCase {
  std::string path;
  std::string body;
  std::string expected;
};

class ContentType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ContentType, FollowsSignatureThenExtension) {
  const TypeCase& c = GetParam();
  EXPECT_EQ(content_type_for(c.path, bytes(c.body)), c.expected) << c.path;
}

using namespace std::string_literals;

// Bodies with zero bytes carry the s suffix, without which the string would stop at the first one.
// "\0\0\0\x18" is split from "ftypisom" because "f" is a hex digit and would join the escape. In
// the last case "<p" ends the input, so no byte follows the tag to confirm it and the extension
// decides.
INSTANTIATE_TEST_SUITE_P(
    Cases, ContentType,
    ::testing::Values(
        // The signature wins over the extension...
        TypeCase{"logo.txt", "\x89PNG\r\n\x1A\n\0\0\0\rIHDR"s, "image/png"},
        TypeCase{"photo.png", "\xFF\xD8\xFF\xE0\0\x10JFIF"s, "image/jpeg"},
        TypeCase{"assets/missing.js", "<!doctype html><html>", "text/html"},
        TypeCase{"assets/missing.js", "\n  <HTML lang=en>", "text/html"},
        TypeCase{"data.json", "<?xml version=\"1.0\"?><a/>", "text/xml"},
        TypeCase{"a.bin", "%PDF-1.7", "application/pdf"},
        TypeCase{"archive", "PK\x03\x04rest"s, "application/zip"},
        TypeCase{"font.css", "wOF2....", "font/woff2"},
        TypeCase{"anim.js", "GIF89a..", "image/gif"},
        TypeCase{"pic", "RIFF\0\0\0\0WEBPVP8 "s, "image/webp"},
        TypeCase{"clip", "\0\0\0\x18" "ftypisom"s, "video/mp4"},
        // ...except for ".svg" paths, which always take the extension's type.
        TypeCase{"favicon.svg", "<?xml version=\"1.0\"?><svg/>", "image/svg+xml"},
        TypeCase{"icon.svg", "<html>", "image/svg+xml"},
        // No signature: the extension table.
        TypeCase{"index.css", "body{}", "text/css"}, TypeCase{"x.less", "", "text/css"},
        TypeCase{"x.sass", "", "text/css"}, TypeCase{"x.styl", "", "text/css"},
        TypeCase{"x.csv", "a,b", "text/csv"}, TypeCase{"x.html", "plain words", "text/html"},
        TypeCase{"favicon.ico", "not an icon", "image/vnd.microsoft.icon"},
        TypeCase{"a.js", "export {}", "text/javascript"}, TypeCase{"a.mjs", "export {}", "text/javascript"},
        TypeCase{"m.json", "{}", "application/json"}, TypeCase{"m.jsonld", "{}", "application/ld+json"},
        TypeCase{"v.mp4", "", "video/mp4"}, TypeCase{"r.rtf", "plain", "application/rtf"},
        TypeCase{"robots.txt", "User-agent: *", "text/plain"}, TypeCase{"blob.bin", "xyz", "application/octet-stream"},
        // Anything else, and a path without "." (its own extension), is HTML.
        TypeCase{"week", "", "text/html"}, TypeCase{"archive.tar", "", "text/html"},
        TypeCase{"a.b/c", "", "text/html"}, TypeCase{"", "", "text/html"},
        // Extensions match exactly, without case folding.
        TypeCase{"STYLE.CSS", "body{}", "text/html"},
        // Text that only resembles a tag is not HTML.
        TypeCase{"a.js", "<abbr>", "text/javascript"}, TypeCase{"a.js", "<p", "text/javascript"}));

TEST(Sniff, RecognisesNothingInOrdinaryText) {
  EXPECT_FALSE(sniff_content_type(bytes("const x = 1;")));
  EXPECT_FALSE(sniff_content_type(bytes("")));
  // The opening brace is also the first byte of the RTF signature, but the bytes after it differ.
  EXPECT_FALSE(sniff_content_type(bytes("{\"a\":1}")));
}

}  // namespace
}  // namespace orbela::assets
