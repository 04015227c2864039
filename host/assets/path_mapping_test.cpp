#include "assets/path_mapping.hpp"

#include <gtest/gtest.h>

#include <string>

namespace orbela::generated {
const orbela::assets::AssetTable& fixture_web();
}

namespace orbela::assets {
namespace {

const AssetTable& table() { return generated::fixture_web(); }

std::string body_text(const ServedAsset& a) { return std::string(a.body.begin(), a.body.end()); }

struct MappingCase {
  std::string request;
  std::string key;           // the asset that answers
  std::string content_type;  // from the bytes and the requested path
};

class PathMapping : public ::testing::TestWithParam<MappingCase> {};

TEST_P(PathMapping, FindsTheAssetAndItsType) {
  const MappingCase& c = GetParam();
  auto served = serve(table(), c.request);
  ASSERT_TRUE(served) << served.error().message;
  EXPECT_EQ(served->key, c.key);
  EXPECT_EQ(served->content_type, c.content_type);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, PathMapping,
    ::testing::Values(
        // The entry page for the root, the empty path and every route of the interface.
        MappingCase{"/", "/index.html", "text/html"}, MappingCase{"", "/index.html", "text/html"},
        MappingCase{"/index.html", "/index.html", "text/html"}, MappingCase{"/week", "/index.html", "text/html"},
        MappingCase{"/week/", "/index.html", "text/html"}, MappingCase{"/app-signin", "/index.html", "text/html"},
        MappingCase{"/roles/12/goals", "/index.html", "text/html"},
        // ".html" and "/index.html" are tried before falling back to the entry page.
        MappingCase{"/about", "/about.html", "text/html"}, MappingCase{"/docs", "/docs/index.html", "text/html"},
        MappingCase{"/docs/", "/docs/index.html", "text/html"},
        // Types of the build's kinds of file.
        MappingCase{"/icons/icon-192.png", "/icons/icon-192.png", "image/png"},
        MappingCase{"/favicon.svg", "/favicon.svg", "image/svg+xml"},
        MappingCase{"/manifest.json", "/manifest.json", "application/json"},
        MappingCase{"/robots.txt", "/robots.txt", "text/plain"},
        MappingCase{"/assets/index-Cd34Ef56.css", "/assets/index-Cd34Ef56.css", "text/css"},
        MappingCase{"/assets/index-Ab12_x-9.js", "/assets/index-Ab12_x-9.js", "text/javascript"},
        // A missing script is answered by the entry page, typed from those bytes: HTML.
        MappingCase{"/assets/missing-00000000.js", "/index.html", "text/html"},
        // Percent-encoding finds the same asset as the decoded form.
        MappingCase{"/caf%C3%A9.txt", "/café.txt", "text/plain"},
        MappingCase{"/caf%c3%a9.txt", "/café.txt", "text/plain"},
        MappingCase{"/%61bout", "/about.html", "text/html"},
        MappingCase{"/icons%2Ficon-192.png", "/icons/icon-192.png", "image/png"},
        // Broken escapes and invalid UTF-8 name nothing and fall back to the entry page.
        MappingCase{"/caf%C3.txt", "/index.html", "text/html"}, MappingCase{"/%zz", "/index.html", "text/html"},
        MappingCase{"/%ZZ", "/index.html", "text/html"}, MappingCase{"/week%", "/index.html", "text/html"},
        // Only one trailing "/" is dropped.
        MappingCase{"//", "/index.html", "text/html"}, MappingCase{"/about//", "/index.html", "text/html"}));

TEST(PathMappingNormalize, DropsOneSlashDecodesAndDefaults) {
  EXPECT_EQ(normalize_request_path(""), "index.html");
  EXPECT_EQ(normalize_request_path("/"), "index.html");
  EXPECT_EQ(normalize_request_path("/a/b/"), "a/b");
  EXPECT_EQ(normalize_request_path("//"), "");
  EXPECT_EQ(normalize_request_path("/%E2%82%AC"), "\xE2\x82\xAC");
  EXPECT_EQ(normalize_request_path("/%FF"), "\xEF\xBF\xBD");
  EXPECT_EQ(normalize_request_path("/100%"), "100%");
}

TEST(ServeAsset, EntryPageBodyIsTheFileItself) {
  auto served = serve(table(), "/week");
  ASSERT_TRUE(served);
  EXPECT_TRUE(body_text(*served).starts_with("<!doctype html>"));
  EXPECT_NE(body_text(*served).find("<div id=\"app\"></div>"), std::string::npos);
}

TEST(ServeAsset, HtmlWithInvalidUtf8IsServedWithReplacementCharacters) {
  auto served = serve(table(), "/legacy.html");
  ASSERT_TRUE(served);
  EXPECT_EQ(body_text(*served), "<!doctype html><p>bad \xEF\xBF\xBD byte</p>\n");
}

TEST(ServeAsset, NonHtmlBytesAreServedUntouched) {
  auto served = serve(table(), "/icons/icon-192.png");
  ASSERT_TRUE(served);
  EXPECT_EQ(served->body.size(), table().find("/icons/icon-192.png")->original_size);
  EXPECT_EQ(served->body[0], 0x89);
}

}  // namespace
}  // namespace orbela::assets
