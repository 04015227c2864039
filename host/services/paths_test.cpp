/*
 * Checks the path functions directly with tables of texts, then the same functions through the
 * bridge, where a fake platform supplies the folders and JSON requests go in as the page would
 * send them. The second test also covers which error kind a refused request gets.
 */
#include "services/paths.hpp"

#include <gtest/gtest.h>

#include <boost/json/serialize.hpp>

#include "tests/fake_platform.hpp"

namespace orbela::services {
namespace {

namespace json = boost::json;

TEST(PathText, NormaliseJoinAndParts) {
  struct Case {
    std::string_view path, normal, dir, base, ext;
  };
  // The folder and name columns come from the raw path, not the normalised one. That is why
  // "/a/./b/../c/" has the folder "/a/./b/..", with its dots intact.
  for (const Case& c : std::initializer_list<Case>{
           {"/a/./b/../c/", "/a/c", "/a/./b/..", "c", ""},
           {"a//b/../../..", "..", "a//b/../..", "..", ""},
           {"/../x.tar.gz", "/x.tar.gz", "/..", "x.tar.gz", "gz"},
           {"", ".", ".", "", ""},
           {"/", "/", "/", "", ""},
           {".hidden", ".hidden", ".", ".hidden", ""},
       }) {
    EXPECT_EQ(paths::normalize(c.path), c.normal) << c.path;
    EXPECT_EQ(paths::dirname(c.path), c.dir) << c.path;
    EXPECT_EQ(paths::basename(c.path), c.base) << c.path;
    EXPECT_EQ(paths::extname(c.path), c.ext) << c.path;
  }
  EXPECT_EQ(paths::basename("/a/notes.txt", ".txt"), "notes");
  // The joined text is "a/b/../c": the empty part adds no slash, and "b/" brings its own.
  EXPECT_EQ(paths::join({"a", "", "b/", "../c"}), "a/c");
  EXPECT_EQ(paths::join({"a", "/etc", "x"}), "/etc/x");
  EXPECT_EQ(paths::resolve("/home/u", {"docs", "../x"}), "/home/u/x");
  EXPECT_EQ(paths::resolve("/home/u", {"/tmp"}), "/tmp");
}

TEST(PathService, BaseDirectoriesComeFromThePlatformAndStayInside) {
  testing::TestHost t;
  // Just two kinds are known here, so the "Video" request further down finds no folder.
  t.platform.folders = {{"data", "/home/u/.local/share"}, {"documents", "/home/u/Documents"}};
  t.host.add_service(std::make_unique<Paths>());
  const std::string id(t.context.config.identifier);
  EXPECT_EQ(*t.call(R"({"command":"path.resolveDirectory","args":{"directory":"AppData"}})"),
            json::value("/home/u/.local/share/" + id));
  EXPECT_EQ(*t.call(R"({"command":"path.resolveDirectory","args":{"directory":"Document","path":"a/b.txt"}})"),
            json::value("/home/u/Documents/a/b.txt"));
  // Climbing out, an absolute path and an unknown name are all the caller's mistake, hence
  // Invalid.
  for (std::string_view bad : {R"({"command":"path.resolveDirectory","args":{"directory":"Document","path":"../x"}})",
                               R"({"command":"path.resolveDirectory","args":{"directory":"Document","path":"/etc"}})",
                               R"({"command":"path.resolveDirectory","args":{"directory":"Nowhere"}})"}) {
    auto r = t.call(bad);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().kind, bridge::ErrorKind::Invalid) << bad;
  }
  auto missing = t.call(R"({"command":"path.resolveDirectory","args":{"directory":"Video"}})");
  ASSERT_FALSE(missing);
  // The name is valid but the platform has no such folder, so the kind is Failed.
  EXPECT_EQ(missing.error().kind, bridge::ErrorKind::Failed);
  EXPECT_NE(missing.error().message.find("path.resolveDirectory"), std::string::npos);

  EXPECT_EQ(*t.call(R"({"command":"path.join","args":{"paths":["a","b"]}})"), json::value("a/b"));
  EXPECT_EQ(*t.call(R"({"command":"path.isAbsolute","args":{"path":"/a"}})"), json::value(true));
  EXPECT_EQ(*t.call(R"({"command":"path.basename","args":{"path":"/a/b.txt","ext":".txt"}})"), json::value("b"));
  // One number among the texts rejects the whole list.
  EXPECT_FALSE(t.call(R"({"command":"path.join","args":{"paths":["a",1]}})"));
  EXPECT_FALSE(t.call(R"({"command":"path.normalize","args":{}})"));
}

}  // namespace
}  // namespace orbela::services
