/*
 * Drives the receiver through a whole host with a fake platform: URLs go in by open_urls, and
 * results are read back by the deepLink.getCurrent command or from the events the platform
 * recorded as delivered.
 */
#include "services/deep_link.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "app/context.hpp"
#include "app/host.hpp"
#include "tests/fake_platform.hpp"

namespace orbela::services {
namespace {

namespace json = boost::json;

const assets::AssetTable kNoAssets({}, {});

// Member order matters: host is built from context and platform, so both must be declared before
// it.
struct DeepLinks {
  app::GeneratedContext context = app::build_generated_context(kNoAssets);
  testing::FakePlatform platform;
  app::Host host{context, platform};
  DeepLinks() { host.add_service(std::make_unique<DeepLinkReceiver>(context.config.deep_link_schemes)); }
};

TEST(DeepLinks, ColdStartKeepsTheUrlsAsCurrent) {
  DeepLinks d;
  // With no URLs yet the command answers null, not an empty array.
  EXPECT_EQ(*testing::invoke(d.host, R"({"command":"deepLink.getCurrent"})"), json::value(nullptr));
  d.host.open_urls({"orbela://signed-in"});
  EXPECT_EQ(*testing::invoke(d.host, R"({"command":"deepLink.getCurrent"})"), json::parse(R"(["orbela://signed-in"])"));
}

TEST(DeepLinks, RunningPageGetsTheNewUrlEvent) {
  DeepLinks d;
  ASSERT_TRUE(testing::invoke(d.host, R"({"command":"event.listen","args":{"event":"deep-link:new-url","handler":5}})"));
  // Both URLs arrive in one event, each spelled as given: "ORBELA" matches the scheme without
  // regard to case but is not rewritten.
  d.host.open_urls({"orbela://signed-in", "ORBELA:other"});
  ASSERT_EQ(d.platform.delivered.size(), 1u);
  EXPECT_EQ(d.platform.delivered[0].callback, 5u);
  EXPECT_EQ(d.platform.delivered[0].payload.at("payload"), json::parse(R"(["orbela://signed-in","ORBELA:other"])"));
  // A later start replaces the current URLs.
  d.host.open_urls({"orbela://again"});
  EXPECT_EQ(*testing::invoke(d.host, R"({"command":"deepLink.getCurrent"})"), json::parse(R"(["orbela://again"])"));
  EXPECT_EQ(d.platform.delivered.size(), 2u);
}

TEST(DeepLinks, OtherSchemesAndFilesAreIgnored) {
  DeepLinks d;
  ASSERT_TRUE(testing::invoke(d.host, R"({"command":"event.listen","args":{"event":"deep-link:new-url","handler":5}})"));
  // "orbelax" is compared as a whole scheme, so sharing a prefix is not enough; ":orbela" has an
  // empty scheme and "orbela" has no colon.
  d.host.open_urls({"file:///home/user/notes.txt", "https://example.org", "orbelax://no", ":orbela", "orbela"});
  EXPECT_TRUE(d.platform.delivered.empty());
  EXPECT_EQ(*testing::invoke(d.host, R"({"command":"deepLink.getCurrent"})"), json::value(nullptr));
  // In a mixed batch only the matching URL is kept.
  d.host.open_urls({"file:///x", "orbela://signed-in"});
  EXPECT_EQ(*testing::invoke(d.host, R"({"command":"deepLink.getCurrent"})"), json::parse(R"(["orbela://signed-in"])"));
}

}  // namespace
}  // namespace orbela::services
