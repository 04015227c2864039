#include "services/images.hpp"

#include <gtest/gtest.h>

#include <boost/json/parse.hpp>

#include "tests/fake_platform.hpp"

namespace orbela::services {
namespace {

namespace json = boost::json;

struct ImageHost : testing::TestHost {
  ImageHost() { host.add_service(std::make_unique<Images>()); }
  std::uint64_t made(std::string_view message) {
    auto r = call(message);
    EXPECT_TRUE(r) << message << ": " << (r ? "" : r.error().message);
    return r ? r->to_number<std::uint64_t>() : 0;
  }
};

TEST(Images, FromRgbaBytesOrFileReadBack) {
  ImageHost t;
  const auto rid = t.made(R"({"command":"image.new","args":{"rgba":[1,2,3,4,5,6,7,8],"width":2,"height":1}})");
  EXPECT_EQ(*t.call(R"({"command":"image.size","args":{"rid":)" + std::to_string(rid) + "}}"),
            json::parse(R"({"width":2,"height":1})"));
  EXPECT_EQ(*t.call(R"({"command":"image.rgba","args":{"rid":)" + std::to_string(rid) + "}}"),
            json::parse("[1,2,3,4,5,6,7,8]"));

  // "IMG" 1 × 2 in the fake platform's format.
  const auto decoded = t.made(R"({"command":"image.fromBytes","args":{"bytes":[73,77,71,1,2]}})");
  EXPECT_EQ(*t.call(R"({"command":"image.rgba","args":{"rid":)" + std::to_string(decoded) + "}}"),
            json::parse("[1,2,3,255,1,2,3,255]"));

  const std::string file = ::testing::TempDir() + "/orbela-image-test.img";
  { std::FILE* f = std::fopen(file.c_str(), "wb"); std::fputs("IMG\x01\x01", f); std::fclose(f); }
  const auto from_file = t.made(R"({"command":"image.fromPath","args":{"path":")" + file + "\"}}");
  EXPECT_EQ(*t.call(R"({"command":"image.size","args":{"rid":)" + std::to_string(from_file) + "}}"),
            json::parse(R"({"width":1,"height":1})"));
  std::remove(file.c_str());
}

TEST(Images, MalformedDataIsRefusedWithItsReason) {
  ImageHost t;
  const std::pair<std::string_view, bridge::ErrorKind> cases[] = {
      {R"({"command":"image.new","args":{"rgba":[1,2,3],"width":1,"height":1}})", bridge::ErrorKind::Invalid},
      {R"({"command":"image.new","args":{"rgba":[1,2,3,256],"width":1,"height":1}})", bridge::ErrorKind::Invalid},
      {R"({"command":"image.new","args":{"rgba":[],"width":0,"height":1}})", bridge::ErrorKind::Invalid},
      {R"({"command":"image.fromBytes","args":{"bytes":[1,2,3]}})", bridge::ErrorKind::Failed},
      {R"({"command":"image.fromPath","args":{"path":"relative.png"}})", bridge::ErrorKind::Invalid},
      {R"({"command":"image.fromPath","args":{"path":"/nonexistent/x.png"}})", bridge::ErrorKind::Failed},
      {R"({"command":"image.size","args":{"rid":999}})", bridge::ErrorKind::Invalid},
  };
  for (const auto& [message, kind] : cases) {
    auto r = t.call(message);
    ASSERT_FALSE(r) << message;
    EXPECT_EQ(r.error().kind, kind) << message << ": " << r.error().message;
  }
}

}  // namespace
}  // namespace orbela::services
