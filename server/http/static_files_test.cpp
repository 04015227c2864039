/*
 * Checks confine() against a real directory tree and content_type_for() by file name alone. The
 * fixture builds the tree under the temporary directory before the confine test and removes it
 * afterwards. A file outside the root and a link leading to it give the escaping paths something
 * real to reach.
 */
#include "http/static_files.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

namespace orbela::http {
namespace {

namespace fs = std::filesystem;

class ConfineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time apart; the removal below clears
    // what an aborted run may have left.
    base_ = fs::temp_directory_path() / ("orbela-static-" + std::to_string(::getpid()));
    fs::remove_all(base_);
    fs::create_directories(base_ / "web/assets");
    std::ofstream(base_ / "web/index.html") << "<!doctype html>";
    std::ofstream(base_ / "web/assets/app-1a2b.js") << "1";
    std::ofstream(base_ / "secret.txt") << "outside";
    // Points at the parent of web, so "/escape/secret.txt" names an existing file and only the
    // check after link resolution can refuse it.
    fs::create_directory_symlink(base_, base_ / "web/escape");
    // confine() needs a canonical root, and the temporary directory may itself be reached through
    // a symbolic link.
    root_ = fs::canonical(base_ / "web");
  }
  void TearDown() override { fs::remove_all(base_); }

  fs::path base_, root_;
};

TEST_F(ConfineTest, StaysInsideTheRoot) {
  struct Case {
    const char* url;
    const char* inside;  // expected path relative to the root, or null when refused
  };
  const Case cases[] = {
      {"/", ""},
      {"/index.html", "index.html"},
      {"/assets/app-1a2b.js", "assets/app-1a2b.js"},
      {"//assets//./app-1a2b.js", "assets/app-1a2b.js"},
      {"/week", "week"},  // a name that is no file is still inside; the caller decides the fallback
      {"/../secret.txt", nullptr},
      {"/assets/../../secret.txt", nullptr},
      {"/assets/../index.html", nullptr},   // ".." is refused outright, not resolved
      {"/%2e%2e/secret.txt", nullptr},
      {"/%2E%2E%2Fsecret.txt", nullptr},
      {"/..%2fsecret.txt", nullptr},
      {"/..\\secret.txt", nullptr},
      {"/%5c..%5csecret.txt", nullptr},
      {"/index.html%00.js", nullptr},
      {"/%zz", nullptr},
      {"/escape/secret.txt", nullptr},      // a symbolic link out of the root
      {"relative", nullptr},
      {"", nullptr},
  };
  for (const auto& c : cases) {
    auto got = confine(root_, c.url);
    if (!c.inside) {
      EXPECT_FALSE(got) << c.url << " -> " << (got ? got->string() : "");
    } else {
      // ASSERT rather than EXPECT, because the next line dereferences got.
      ASSERT_TRUE(got) << c.url;
      EXPECT_EQ(*got, fs::weakly_canonical(root_ / c.inside)) << c.url;
    }
  }
}

TEST(ContentType, FollowsTheExtension) {
  EXPECT_EQ(content_type_for("index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(content_type_for("a/app-1a2b.JS"), "text/javascript; charset=utf-8");
  EXPECT_EQ(content_type_for("manifest.webmanifest"), "application/manifest+json");
  EXPECT_EQ(content_type_for("icon.svg"), "image/svg+xml");
  EXPECT_EQ(content_type_for("font.woff2"), "font/woff2");
  EXPECT_EQ(content_type_for("no-extension"), "application/octet-stream");
}

}  // namespace
}  // namespace orbela::http
