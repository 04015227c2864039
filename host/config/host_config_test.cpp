/*
 * Checks how origins are cut out of URLs and which start page and trusted origins follow from the
 * build settings. The two belong together, because the bridge compares a page's origin with the
 * trusted list.
 */
#include "config/host_config.hpp"

#include <gtest/gtest.h>

namespace orbela::config {
namespace {

TEST(Origin, SchemeAndAuthorityLowerCased) {
  struct Case {
    std::string url, origin;
  };
  for (const Case& c : std::vector<Case>{
           {"app://orbela/index.html", "app://orbela"},
           {"app://orbela", "app://orbela"},
           {"APP://Orbela/week?x=1#y", "app://orbela"},
           {"http://127.0.0.1:3000/", "http://127.0.0.1:3000"},
           {"https://user:pw@example.org:8443/a", "https://example.org:8443"},
           {"app://orbela.evil/", "app://orbela.evil"},
           {"app://orbela/%ZZ", "app://orbela"},  // the path's escapes are not the origin's concern
           {"app://orbela/week%", "app://orbela"},
           {"about:blank", ""},
           {"file:///etc/passwd", ""},
           {"", ""},
       })
    EXPECT_EQ(origin_of(c.url), c.origin) << c.url;
}

TEST(HostConfig, ReleaseBuildShowsTheEmbeddedEntryPageAndTrustsOnlyItsOrigin) {
  HostConfig c = host_config_from_build_settings();
  // The expectations below hold only without a development server, so such a build skips them.
  if (c.dev_server_url) GTEST_SKIP() << "configured with the development server";
  EXPECT_EQ(c.start_url(), "app://orbela/");
  EXPECT_EQ(c.trusted_origins(), std::vector<std::string>{"app://orbela"});
  EXPECT_EQ(c.main_window.title, "Orbela");
  EXPECT_EQ(c.version, "0.1.8");
  EXPECT_TRUE(c.identifier.ends_with(".desktop"));
  ASSERT_EQ(c.updater.endpoints.size(), 1u);
  EXPECT_TRUE(c.updater.endpoints[0].starts_with("https://"));
  // The placeholders are still unfilled in the configuration.
  EXPECT_TRUE(c.updater.endpoints[0].ends_with("/latest/{{target}}-{{arch}}.json"));
}

// Sets the server by hand, so it runs in either kind of build. The start page moves to the server,
// while the asset origin stays trusted and comes first.
TEST(HostConfig, DevelopmentServerIsLoadedAndTrustedBesideTheAssets) {
  HostConfig c = host_config_from_build_settings();
  c.dev_server_url = "http://127.0.0.1:3000";
  EXPECT_EQ(c.start_url(), "http://127.0.0.1:3000");
  EXPECT_EQ(c.trusted_origins(), (std::vector<std::string>{"app://orbela", "http://127.0.0.1:3000"}));
}

}  // namespace
}  // namespace orbela::config
